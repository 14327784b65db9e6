// Common ground for tests of the application: a private settings folder, a
// fresh fake board, and message boxes answered by the test and recorded.
// Built with OSTREL_TEST_REAL_BOARD for tests linked with the software board
// of lib/veltaapi instead of the fake: the board is then left as it is.
#pragma once

#include "FakeVelta.h"
#include "QtPrinters.h"

#include "device/Sessions.h"
#include "mainframe/MessageBox.h"

#include <QMessageBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

class StudioTestFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Texts of the boxes shown so far.
    std::vector<std::string> Messages() const;
    // The button the next boxes answer with (Ok by default).
    void AnswerWith(QMessageBox::StandardButton button);

    QString ConfigDir() const { return m_configDir.path(); }
    QString SettingsFile() const;

private:
    QTemporaryDir m_configDir;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_messages;
    QMessageBox::StandardButton m_answer = QMessageBox::Ok;
};

// Runs fn on a thread of its own, as the codec library runs its callbacks,
// while this (UI) thread keeps handling events for it; the calls it queued
// for the UI thread have run when it returns.
void RunOnLibraryThread(const std::function<void()>& fn);
// Handles posted events for a while.
void PumpEvents(int milliseconds = 50);

// Runs the event loop until done() holds or the time is up; done()'s last answer.
// For waits on other threads or processes, whose speed the test does not control.
bool PumpUntil(const std::function<bool()>& done, int timeoutMilliseconds = 10000);
