// Tool tips of skin controls: a tool is a window (or a rectangle of it) with
// a text; hovering over it shows the text. One object serves every tool of
// its owner window.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include <optional>
#include <vector>

class QWidget;

class CSkinToolTip : public QObject {
    Q_OBJECT
public:
    // The style value the skin's owners pass: always shown, no prefix
    // processing, balloon. Qt draws one kind of tip, so only the value is kept.
    static constexpr int kSkinStyle = 0x4F;
    // The part of the style that shows tips whether or not the owner's
    // window is active.
    static constexpr int kAlwaysTip = 0x01;

    CSkinToolTip() = default;

    // Records the owner window; the tips live as long as it does.
    bool Create(QWidget* pOwner, int nStyle);
    // pRect: the part of the tool window the tip belongs to; without one the
    // whole window.
    bool AddTool(QWidget* pToolWindow, const QString& text, const QRect* pRect = nullptr, int nToolId = 0);
    bool AddToolById(QWidget* pToolWindow, int nStringId, const QRect* pRect = nullptr, int nToolId = 0);

    // A new text for every tool of a tool window (a tip on screen keeps its
    // text until it is shown again).
    void UpdateToolText(const QWidget* pToolWindow, const QString& text);
    // The text shown for a point of a tool window; empty when no tool covers it.
    QString ToolText(const QWidget* pToolWindow, const QPoint& pt) const;
    int Style() const { return m_nStyle; }
    QWidget* Owner() const { return m_pOwner; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Tool {
        QPointer<QWidget> pWindow;
        QString text;
        std::optional<QRect> rect;
        int nId;
    };
    const Tool* FindTool(const QWidget* pWindow, const QPoint& pt) const;

    // UI thread only.
    QPointer<QWidget> m_pOwner;
    int m_nStyle = 0;
    std::vector<Tool> m_tools;
};
