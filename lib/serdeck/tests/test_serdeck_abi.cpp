// The program declares the deck library's entry points itself
// (src/deck/DeckLibrary.h), as a program using a third-party library would;
// these checks keep those declarations in step with the library's header.
#include "Serdeck.h"
#include "deck/DeckLibrary.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <type_traits>

static_assert(std::is_same_v<decltype(&CPL_SetCallback), PFN_CPL_SetCallback>);
static_assert(std::is_same_v<decltype(&CPL_Initialize), PFN_CPL_Initialize>);
static_assert(std::is_same_v<decltype(&CPL_OpenConnection), PFN_CPL_OpenConnection>);
static_assert(std::is_same_v<decltype(&CPL_CloseConnection), PFN_CPL_Command>);
static_assert(std::is_same_v<decltype(&CPL_Terminate), PFN_CPL_Command>);
static_assert(std::is_same_v<decltype(&CPL_GetConfig), PFN_CPL_GetConfig>);
static_assert(std::is_same_v<decltype(&CPL_Play), PFN_CPL_Command>);
static_assert(std::is_same_v<decltype(&CPL_BackwardFrame), PFN_CPL_Command>);
static_assert(std::is_same_v<decltype(&CPL_Forward), PFN_CPL_Shuttle>);
static_assert(std::is_same_v<decltype(&CPL_Reverse), PFN_CPL_Shuttle>);
static_assert(std::is_same_v<decltype(&CPL_GetStatus), PFN_CPL_GetStatus>);
static_assert(std::is_same_v<decltype(&CPL_Seek), PFN_CPL_Seek>);
static_assert(std::is_same_v<decltype(&CPL_CanCommand), PFN_CPL_CanCommand>);
static_assert(std::is_same_v<decltype(&CPL_GetPortDevice), PFN_CPL_GetPortDevice>);
static_assert(std::is_same_v<decltype(&CPL_SetPortDevice), PFN_CPL_SetPortDevice>);
static_assert(kDeckDetailConnecting == CPL_DETAIL_CONNECTING);
static_assert(kDeckTextBytes == CPL_TEXT_BYTES);
static_assert(kDeckPortDefault == CPL_PORT_DEFAULT && kDeckPortConfig == CPL_PORT_CONFIG
              && kDeckPortEnvironment == CPL_PORT_ENVIRONMENT);
// CPL_GetDeckInfo's record, field by field.
static_assert(sizeof(CplDeckInfo) == sizeof(DeckInfo));
static_assert(offsetof(CplDeckInfo, connected) == offsetof(DeckInfo, nConnected));
static_assert(offsetof(CplDeckInfo, hasDeviceType) == offsetof(DeckInfo, bHasDeviceType));
static_assert(offsetof(CplDeckInfo, deviceType) == offsetof(DeckInfo, deviceType));
static_assert(offsetof(CplDeckInfo, family) == offsetof(DeckInfo, szFamily));
static_assert(offsetof(CplDeckInfo, device) == offsetof(DeckInfo, szDevice));
static_assert(offsetof(CplDeckInfo, lastError) == offsetof(DeckInfo, szLastError));
static_assert(std::is_same_v<CplStatusCallback, DeckStatusCallbackFn>);
static_assert(std::is_same_v<CplErrorCallback, DeckErrorCallbackFn>);

// CPL_GetTimecode differs only in the name of its record; the records match.
static_assert(sizeof(CplTimecode) == sizeof(DeckTimecode));
static_assert(offsetof(CplTimecode, hours) == offsetof(DeckTimecode, nHours));
static_assert(offsetof(CplTimecode, minutes) == offsetof(DeckTimecode, nMinutes));
static_assert(offsetof(CplTimecode, seconds) == offsetof(DeckTimecode, nSeconds));
static_assert(offsetof(CplTimecode, frames) == offsetof(DeckTimecode, nFrame));

static_assert(static_cast<int32_t>(DeckCommand::Play) == CPL_CMD_PLAY);
static_assert(static_cast<int32_t>(DeckCommand::Stop) == CPL_CMD_STOP);
static_assert(static_cast<int32_t>(DeckCommand::Pause) == CPL_CMD_PAUSE);
static_assert(static_cast<int32_t>(DeckCommand::FastForward) == CPL_CMD_FAST_FORWARD);
static_assert(static_cast<int32_t>(DeckCommand::Rewind) == CPL_CMD_REWIND);
static_assert(static_cast<int32_t>(DeckCommand::Forward) == CPL_CMD_FORWARD);
static_assert(static_cast<int32_t>(DeckCommand::Reverse) == CPL_CMD_REVERSE);
static_assert(static_cast<int32_t>(DeckCommand::ForwardFrame) == CPL_CMD_FORWARD_FRAME);
static_assert(static_cast<int32_t>(DeckCommand::BackwardFrame) == CPL_CMD_BACKWARD_FRAME);

static_assert(kDeckStatusPlaying == CPL_STATUS_PLAYING && kDeckStatusStopped == CPL_STATUS_STOPPED);
static_assert(kDeckSeekEnded == CPL_SEEK_ENDED && kDeckSeekNotFound == CPL_SEEK_NOT_FOUND);
static_assert(kDeckErrorText == CPL_ERR_TEXT);
static_assert(kDeckTypeNinePin == CPL_DECK_NINE_PIN);
static_assert(kDeckConfigNameBytes == CPL_CONFIG_NAME_BYTES);

TEST(DeckLibraryDeclarations, NameAndTimeCodePackingAgree)
{
    EXPECT_STREQ(kDeckLibraryFileName, CPL_LIBRARY_FILE_NAME);
    const DeckTimecode tc{23, 59, 58, 29};
    EXPECT_EQ(PackDeckTimecode(tc), CPL_PACK_TIMECODE(23, 59, 58, 29));
    const DeckTimecode back = UnpackDeckTimecode(CPL_PACK_TIMECODE(1, 2, 3, 4));
    EXPECT_EQ(std::memcmp(&back, "\x01\x02\x03\x04", 4), 0);
}
