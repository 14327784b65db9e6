// Ground for the playback tests: a videos folder holding clip.m2p, a board that
// reads it as a 10-second 720 x 480 program stream, and a main window with the
// clip loaded in its playback panel.
#pragma once

#include "StudioTestFixture.h"

#include "MainFramePeer.h"
#include "mainframe/MainFrame.h"
#include "playback/PlaybackPanel.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

class PlaybackTestFixture : public StudioTestFixture {
protected:
    void TearDown() override
    {
        frame.reset();
        StudioTestFixture::TearDown();
    }

    // A one-byte file in the videos folder: the board decides what it holds.
    QString File(const QString& name)
    {
        const QString path = m_media.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("x");
        return path;
    }

    void PrepareClip()
    {
        ASSERT_TRUE(m_media.isValid());
        qputenv("XDG_VIDEOS_DIR", m_media.path().toUtf8());
        m_clip = File(QStringLiteral("clip.m2p"));
        Velta().board.fileInfo.nStreamType = 6;
        Velta().board.fileInfo.nPictureWidth = 720;
        Velta().board.fileInfo.nPictureHeight = 480;
        Velta().board.playbackMs = 10000;
        Velta().Ignore("DEC_Get_Status");
        Velta().Ignore("DEC_Get_Time");
    }

    void CreateFrameWithClip()
    {
        frame = std::make_unique<CMainFrame>();
        ASSERT_TRUE(frame->Create());
        Peer(frame).m_strCurrentFile = m_clip;
        frame->PlaybackPanel().m_strFile = m_clip;
        frame->PlaybackPanel().SavePlaybackSettings();
    }

    QTemporaryDir m_media;
    QString m_clip;
    std::unique_ptr<CMainFrame> frame;
};
