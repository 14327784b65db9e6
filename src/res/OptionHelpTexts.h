// The pop-up help texts of the options sheet's pages. Their help topics are
// 0x10000 plus the control id, and control ids repeat between pages (1000 is
// "Show deck control" on the General page and "MPEG1" on the MPEG page), so
// the texts are found by page and control. Thread-safe (constant tables).
#pragma once

#include <QString>

// The text for a control of the page with dialog id nDialogId (106 to 109);
// empty when there is none.
QString OptionPageHelpText(int nDialogId, int nControlId);
