// A main window in capture mode on the fake board, recording into a videos
// folder of its own; the board reads idle again before the window goes.
#pragma once

#include "StudioTestFixture.h"
#include "mainframe/MainFrame.h"

#include <QTemporaryDir>

#include <memory>

class CaptureFrameFixture : public StudioTestFixture {
protected:
    void SetUp() override
    {
        StudioTestFixture::SetUp();
        ASSERT_TRUE(m_videos.isValid());
        qputenv("XDG_VIDEOS_DIR", m_videos.path().toUtf8());
        Velta().Ignore("ENC_Get_Status");
        frame = std::make_unique<CMainFrame>();
        ASSERT_TRUE(frame->Create());
        Velta().ClearCalls();
    }
    void TearDown() override
    {
        Velta().With([](FakeVelta::Board& b) { b.encStatus = VELTA_STATUS_IDLE; });
        frame->JoinWatchThread();
        frame.reset();
        StudioTestFixture::TearDown();
    }
    QTemporaryDir m_videos;
    std::unique_ptr<CMainFrame> frame;
};
