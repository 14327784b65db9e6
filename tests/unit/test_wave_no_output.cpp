// Without an audio output (no sound server answers) PCM playback is not
// available: WAVE files are not recognised as PCM files, so they go to the
// decoder like any other file, and the player opens nothing.
#include "test_wave_files.h"

#include "StudioTestFixture.h"

#include "app/AppHelpers.h"
#include "playback/WavePlayer.h"

#include <QTemporaryDir>

using namespace wavefiles;

namespace {

// Before anything asks Qt Multimedia: a sound server address where none
// listens (Qt looks for outputs once per process).
class NoSoundServer : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        qputenv("PULSE_SERVER", (QStringLiteral("unix:") + m_dir.filePath(QStringLiteral("nobody-here"))).toUtf8());
    }

private:
    QTemporaryDir m_dir;
};

const auto* const g_pNoSoundServer = ::testing::AddGlobalTestEnvironment(new NoSoundServer);

class WaveNoOutputTest : public StudioTestFixture {
protected:
    QTemporaryDir m_dir;
};

TEST_F(WaveNoOutputTest, WaveFilesAreNotPcmFilesAndThePlayerOpensNothing)
{
    ASSERT_FALSE(WavePlayer().PcmAvailable());
    const QString path = m_dir.filePath(QStringLiteral("tone.wav"));
    ASSERT_TRUE(WriteBytes(path, PcmWave(44100, 2, 500)));

    FileInfoRecord record{};
    record.nStreamType = 77;
    EXPECT_FALSE(WavePlayer().ReadWaveHeader(path, &record));
    EXPECT_EQ(record.nStreamType, 77) << "the record is left alone";

    EXPECT_NE(WavePlayer().OpenWave(path), 0);
    EXPECT_FALSE(WavePlayer().IsWaveOpen());
    uint32_t nLength = 9;
    EXPECT_EQ(WavePlayer().QueryWaveLength(path, &nLength), 0);
    EXPECT_EQ(nLength, 9u);

    // The decoder judges it, and refuses it.
    Velta().Script("DEC_Get_File_Type", {VELTA_ERROR_INVALID_FORMAT});
    EXPECT_FALSE(IsPlayableFile(path));
    EXPECT_EQ(Velta().Calls({"DEC_Get_File_Type"}).size(), 1u);
}

} // namespace
