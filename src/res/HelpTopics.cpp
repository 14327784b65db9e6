/*
 * Maps a help topic number to its pop-up text by a binary search over a constant table sorted by
 * topic number. Each row has either a fixed topic (the two display strips, the options sheet's OK
 * and Cancel) or HelpTopicOfControl of a control or command id, so a control's text is reached
 * from its id plus 0x10000. HelpTopicText and HasHelpTopic both go through Find, so they always
 * agree on which topics exist. The table holds only plain pointers to literals and is never
 * written, so the functions may be called in any order.
 */
#include "res/HelpTopics.h"

#include "res/ResourceIds.h"

#include <algorithm>
#include <iterator>

namespace {

// One row of kTopics: the topic number that Find compares, and the text shown for it.
struct HelpTopic {
    // A fixed HID_ number or HelpTopicOfControl(id). This value is the sort key, so a new row goes
    // where its number falls, not where its control sits on screen. Example: ID_PLAY gives 65536 +
    // 1103 = 66639, which sorts between ID_REWIND (66638) and ID_PAUSE (66640).
    int nTopicId;
    // A string literal, so the pointer stays valid for the whole run; HelpTopicText decodes it as
    // UTF-8.
    const char* pszText;
};

// Sorted by topic number.
const HelpTopic kTopics[] = {
    {HID_CAPTURE_PANEL, "Capture display. Shows whether a recording is running, the time recorded, the MPEG type, the "
                        "profile and level, the video bit rate, the video input, the audio sampling rate, and whether "
                        "sound is muted and playback repeats. Double-click the video input to switch between Composite "
                        "and S-Video. Drag the display to move the window."},
    {HID_PLAYBACK_PANEL,
     "Playback display. Shows whether the file is playing, paused or stopped, the playing time, and "
     "the type and rates of the file being played. Drag the display to move the window."},
    {HelpTopicOfControl(ID_POWER),
     "Off. Closes Ostrel. If a recording is running you are asked whether to stop it; the recorded "
     "file is completed before the program ends."},
    {HelpTopicOfControl(IDC_VOLUME),
     "Volume. Drag the left knob for the left channel and the right knob for the right channel: up is "
     "louder. The mouse wheel over a knob moves it one step. With Lock volume on, both knobs move "
     "together."},
    {HelpTopicOfControl(ID_LOCK_VOLUME),
     "Lock volume. When on, the left and right volume knobs move together; turning it on raises the "
     "lower channel to the level of the higher one."},
    {HelpTopicOfControl(ID_FILE), "File. Chooses the name of the file that the next recording writes."},
    {HelpTopicOfControl(ID_OPTIONS),
     "Option. In capture mode, opens the options for recording: MPEG type, video and audio settings, "
     "recording time and display. In playback mode, shows information about the file being played."},
    {HelpTopicOfControl(ID_MUTE), "Mute. Turns the sound output off and on again. The button stays lit while muted."},
    {HelpTopicOfControl(ID_REPEAT),
     "Repeat. When on, a file that has played to its end starts again from the beginning. The button "
     "stays lit while on."},
    {HelpTopicOfControl(ID_REWIND), "Rewind. Not available with this board."},
    {HelpTopicOfControl(ID_PLAY),
     "Playback. Plays the current file: the last file recorded, or the file dropped on the window."},
    {HelpTopicOfControl(ID_PAUSE), "Pause. Pauses playback; press again to continue from the same place."},
    {HelpTopicOfControl(ID_STOP), "Stop. Stops the recording or the playback."},
    {HelpTopicOfControl(ID_FORWARD), "Forward. Not available with this board."},
    {HelpTopicOfControl(ID_RECORD),
     "Record. Starts recording the video input to the current file with the settings chosen under "
     "Option. With batch capture chosen, opens the Batch Capture dialog instead."},
    {HelpTopicOfControl(ID_DEFAULT_PICTURE),
     "Default. Sets the sliders of the picture adjustment shown beside it back to their standard "
     "values."},
    {HelpTopicOfControl(ID_INPUT_MODE),
     "Input. When lit, the sliders adjust the video input itself, and the adjustment is recorded. "
     "When not lit, they adjust only the picture shown on the screen."},
    {HelpTopicOfControl(IDC_INPUT_BRIGHTNESS),
     "Input brightness. Adjusts the brightness of the video input; it is recorded."},
    {HelpTopicOfControl(IDC_INPUT_CONTRAST),
     "Input contrast. Adjusts the contrast of the video input; it is recorded."},
    {HelpTopicOfControl(IDC_INPUT_HUE), "Input hue. Adjusts the hue of the video input; it is recorded."},
    {HelpTopicOfControl(IDC_INPUT_SATURATION),
     "Input saturation. Adjusts the colour saturation of the video input; it is recorded."},
    {HelpTopicOfControl(IDC_PREVIEW_BRIGHTNESS),
     "Preview brightness. Adjusts the brightness of the picture on the screen only; recordings are not changed."},
    {HelpTopicOfControl(IDC_PREVIEW_CONTRAST),
     "Preview contrast. Adjusts the contrast of the picture on the screen only; recordings are not changed."},
    {HelpTopicOfControl(IDC_PREVIEW_SATURATION),
     "Preview saturation. Adjusts the colour saturation of the picture on the screen only; recordings "
     "are not changed."},
    {HelpTopicOfControl(IDC_POSITION_SLIDER),
     "Position. Shows how far playback has come. Drag it to choose where to continue playing."},
    {HID_SHEET_OK, "OK. Applies the settings on every page and closes the options."},
    {HID_SHEET_CANCEL, "Cancel. Closes the options without changing anything."},
    {HelpTopicOfControl(ID_DECK_STOP), "Deck stop. Stops the tape deck."},
    {HelpTopicOfControl(ID_DECK_PLAY), "Deck play. Plays the tape."},
    {HelpTopicOfControl(ID_DECK_PAUSE), "Deck pause. Holds the tape on the current picture."},
    {HelpTopicOfControl(ID_DECK_REWIND), "Deck rewind. Winds the tape back fast."},
    {HelpTopicOfControl(ID_DECK_REVERSE), "Deck reverse. Plays the tape backwards."},
    {HelpTopicOfControl(ID_DECK_BACKWARD_FRAME), "Deck reverse frame. Steps the tape back by one frame."},
    {HelpTopicOfControl(ID_DECK_FORWARD_FRAME), "Deck forward frame. Steps the tape forward by one frame."},
    {HelpTopicOfControl(ID_DECK_FORWARD), "Deck forward. Plays the tape forward at a higher speed."},
    {HelpTopicOfControl(ID_DECK_FAST_FORWARD), "Deck fast forward. Winds the tape forward fast."},
    {HelpTopicOfControl(ID_DECK_OPTION), "Deck option. Chooses the deck type and the serial port it is connected to."},
    {HelpTopicOfControl(IDC_COMPONENT_CR_SATURATION),
     "Component saturation (Cr or U). Adjusts the red colour difference of a component input."},
    {HelpTopicOfControl(IDC_COMPONENT_CB_SATURATION),
     "Component saturation (Cb or V). Adjusts the blue colour difference of a component input."},
    {HelpTopicOfControl(IDC_COMPONENT_BRIGHTNESS),
     "Component brightness. Adjusts the brightness of a component input."},
    {HelpTopicOfControl(IDC_COMPONENT_CONTRAST), "Component contrast. Adjusts the contrast of a component input."},
    {HelpTopicOfControl(IDC_COMPONENT_HUE), "Component hue. Adjusts the hue of a component input."},
};

// Returns the row for a topic, or nullptr. The table must stay in ascending topic order because
// std::lower_bound assumes it; a row out of place can make lookups of that row, or of its
// neighbours, miss.
const HelpTopic* Find(int nTopicId)
{
    // Finds the first row whose number is not below nTopicId, or the end, in about log2 of the row
    // count comparisons. Example: 66654 (the Defaults button, 0x10000 + 1118) has no row here, so
    // lower_bound stops at HID_SHEET_OK, 66659.
    const auto it = std::lower_bound(std::begin(kTopics), std::end(kTopics), nTopicId,
                                     [](const HelpTopic& t, int id) { return t.nTopicId < id; });
    // lower_bound only bounds the search. The equality test turns the 66654 case above into
    // nullptr, and the end check covers numbers above the last row, such as anything past 0x10000
    // + 1172.
    return (it != std::end(kTopics) && it->nTopicId == nTopicId) ? it : nullptr;
}

} // namespace

// Builds a new QString from the row's text on each call.
QString HelpTopicText(int nTopicId)
{
    const HelpTopic* p = Find(nTopicId);
    // An unknown topic gives a null, empty QString. Every row has non-empty text, so an empty
    // result means the topic has no row.
    return p ? QString::fromUtf8(p->pszText) : QString();
}

// Runs the same search as HelpTopicText, without building a string.
bool HasHelpTopic(int nTopicId) { return Find(nTopicId) != nullptr; }
