#include "deck/DeckPanel.h"

CDeckPanel::CDeckPanel(QWidget* pParent) : QWidget(pParent)
{
    setObjectName(QStringLiteral("WndDeck"));
    hide();
}
