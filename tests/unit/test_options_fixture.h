// Common ground of the options sheet tests: a sheet over a known current set
// and the built-in defaults, shown (offscreen) and active, with helpers that
// act on its controls as a person would: clicks, typing, leaving an edit.
#pragma once

#include "StudioTestFixture.h"

#include "capture/CapturePanel.h"
#include "capture/SheetOption.h"
#include "res/ResourceIds.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <set>
#include <string>
#include <vector>

enum PageIndex { General = 0, Mpeg = 1, Video = 2, Audio = 3 };

class OptionsSheetTest : public StudioTestFixture {
protected:
    void SetUp() override
    {
        StudioTestFixture::SetUp();
        CCapturePanel panel;
        panel.GetDefaults(&m_defaults);
        m_current = m_defaults;
        m_current.nRecordTime = 3723; // 1:02:03
        m_current.nTimeEnabled = 1;
        m_current.videoParam.nInputSource = 1;
        m_current.bShowDeckControl = 0;
    }
    void TearDown() override
    {
        sheet.reset();
        StudioTestFixture::TearDown();
    }

    // A fresh sheet over m_current and m_defaults, shown on page nPage.
    CSheetOption& Open(int nPage = General)
    {
        sheet = std::make_unique<CSheetOption>(QStringLiteral("Capture Parameter Settings"));
        const auto set = [](auto fn, const CaptureParameterSet& s) {
            fn(s.nCaptureMode, s.nVideoCD, s.nAudioFormat, s.video, s.audio, s.videoParam, s.audioParam, s.nRecordTime,
               s.nTimeEnabled, s.bIntegrated, s.bShowVideo, s.bBatchCapture, s.bShowDeckControl);
        };
        set([this](auto... a) { sheet->SetDefaults(a...); }, m_defaults);
        set([this](auto... a) { sheet->SetCurrent(a...); }, m_current);
        sheet->LoadCurrentPages();
        sheet->show();
        sheet->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
        Show(nPage);
        return *sheet;
    }
    void Show(int nPage) { sheet->SetActivePage(nPage); }

    COptionPage& Page(int nPage) { return *sheet->GetPage(nPage); }
    QWidget* Item(int nPage, int nId)
    {
        QWidget* p = Page(nPage).GetDlgItem(nId);
        EXPECT_NE(p, nullptr) << "no control " << nId << " on page " << nPage;
        return p;
    }
    // A click on a button, check box or radio of the page shown.
    void Click(int nPage, int nId)
    {
        Show(nPage);
        auto* p = qobject_cast<QAbstractButton*>(Item(nPage, nId));
        ASSERT_NE(p, nullptr);
        ASSERT_TRUE(p->isEnabled()) << "control " << nId << " is disabled";
        QTest::mouseClick(p, Qt::LeftButton, {}, QPoint(6, p->height() / 2));
    }
    // Types into an edit as a person does (everything selected first), then
    // moves the focus on, so that the page sees the edit lose the focus.
    void Type(int nPage, int nId, const QString& text)
    {
        Show(nPage);
        auto* p = qobject_cast<QLineEdit*>(Item(nPage, nId));
        ASSERT_NE(p, nullptr);
        p->setFocus(Qt::MouseFocusReason);
        p->selectAll();
        if (text.isEmpty())
            QTest::keyClick(p, Qt::Key_Delete);
        else
            QTest::keyClicks(p, text);
        sheet->OkButton()->setFocus(Qt::TabFocusReason);
        ASSERT_FALSE(p->hasFocus());
    }
    QString Text(int nPage, int nId) { return Page(nPage).GetDlgItemText(nId); }
    bool Checked(int nPage, int nId) { return Page(nPage).IsDlgButtonChecked(nId); }
    bool Enabled(int nPage, int nId) { return Page(nPage).IsDlgItemEnabled(nId); }
    QStringList ListItems(int nPage, int nId)
    {
        QStringList items;
        if (auto* p = qobject_cast<QComboBox*>(Item(nPage, nId)))
            for (int i = 0; i < p->count(); ++i)
                items << p->itemText(i);
        return items;
    }
    // The ids among ids that the page shows disabled.
    std::set<int> DisabledAmong(int nPage, std::span<const int> ids)
    {
        std::set<int> disabled;
        for (int nId : ids)
            if (!Enabled(nPage, nId))
                disabled.insert(nId);
        return disabled;
    }

    CaptureParameterSet m_defaults;
    CaptureParameterSet m_current;
    std::unique_ptr<CSheetOption> sheet;
};
