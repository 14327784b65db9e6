#pragma once

#include <QGuiApplication>

// The wait cursor for the life of the guard (long operations: mode switches,
// start and stop of recording or playback).
class CWaitCursor {
public:
    CWaitCursor()
    {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            m_bSet = true;
        }
    }
    ~CWaitCursor()
    {
        if (m_bSet)
            QGuiApplication::restoreOverrideCursor();
    }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

private:
    bool m_bSet = false;
};
