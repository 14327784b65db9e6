// The pop-up help texts, by help topic number. A control's topic is
// 0x10000 plus its id (HelpTopicOfControl in ResourceIds.h); 0x10001 and
// 0x10002 describe the display strip in capture and in playback mode.
// Thread-safe (the table is constant).
#pragma once

#include <QString>

// The topic's text; empty when the program has no text for it.
QString HelpTopicText(int nTopicId);
bool HasHelpTopic(int nTopicId);
