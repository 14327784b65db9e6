#include "StudioTestFixture.h"

#include "device/Settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>
#include <thread>

void StudioTestFixture::SetUp()
{
    ASSERT_TRUE(m_configDir.isValid());
    qputenv("XDG_CONFIG_HOME", m_configDir.path().toUtf8());
    SettingsProfile::Configure(SettingsProfileConfig::ForInstance(0));
#ifndef OSTREL_TEST_REAL_BOARD
    FakeVelta::Instance().Reset();
#endif
    g_nEncoderSession = 1;
    g_nDecoderSession = 2;
    SetMessageBoxHook([this](const QString& text, QMessageBox::Icon, QMessageBox::StandardButtons) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_messages.push_back(text.toStdString());
        return m_answer;
    });
}

void StudioTestFixture::TearDown()
{
    SetMessageBoxHook(nullptr);
#ifndef OSTREL_TEST_REAL_BOARD
    FakeVelta::Instance().Reset();
#endif
}

std::vector<std::string> StudioTestFixture::Messages() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_messages;
}

void StudioTestFixture::AnswerWith(QMessageBox::StandardButton button)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answer = button;
}

QString StudioTestFixture::SettingsFile() const { return SettingsProfile::FilePath(); }

void RunOnLibraryThread(const std::function<void()>& fn)
{
    std::atomic<bool> done{false};
    std::thread thread([&] {
        fn();
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    thread.join();
    // What the callback queued for the UI thread has run when this returns.
    QCoreApplication::sendPostedEvents();
}

void PumpEvents(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    while (timer.elapsed() < milliseconds);
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMilliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() >= timeoutMilliseconds)
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}
