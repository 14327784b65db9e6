/*
 * Generates the built-in test picture and tone, and a blank source, each paced by its own
 * FrameClock. Open precomputes the bar background as three packed planes and one whole period of
 * the tone. After that, Next runs once per picture: it copies the rows, draws the moving marker
 * and the time code, and loops the tone table. Both sources fill a CaptureFrame with the picture
 * index, a 4:2:0 picture and interleaved stereo samples. They return false when the clock yields a
 * negative index or the picture cannot be allocated.
 */
#include "enc/TestSignal.h"

#include "enc/PictureDraw.h"

#include <cmath>
#include <cstring>
#include <numeric>

namespace velta {

namespace {

struct Yuv {
    uint8_t y, u, v;
};

// 75% colour bars, studio range.
constexpr Yuv kBars[] = {
    {180, 128, 128}, {162, 44, 142}, {131, 156, 44}, {112, 72, 58}, {84, 184, 198}, {65, 100, 212}, {35, 212, 114},
};
constexpr Yuv kBlack{16, 128, 128};
constexpr uint8_t kWhiteY = 235;

constexpr int kMarkerSize = 48;
constexpr int kToneHz = 1000;
constexpr double kToneAmplitude = 0.25 * 32767.0;
constexpr draw::DigitSize kDigits{20, 36, 4, 8};

AVFrame* AllocPicture(const CaptureFormat& format) { return draw::AllocPicture(format.Width(), format.Height()); }

} // namespace

std::string TestSignal::Timecode(int64_t frames, int tvSystem)
{
    // Negative counts are clamped, so they show as 00:00:00;00.
    if (frames < 0)
        frames = 0;
    int fps = 25;
    if (tvSystem != 1) {
        // Drop-frame: labels ;00 and ;01 are skipped at each minute except
        // every tenth.
        fps = 30;
        // Ten minutes at 30 labels a second skip 9 × 2 labels, so 18000 − 18 = 17982 pictures; a
        // minute that drops has 1800 − 2 = 1798 pictures.
        const int64_t perTenMinutes = 17982;
        const int64_t perMinute = 1798;
        const int64_t tens = frames / perTenMinutes;
        const int64_t rest = frames % perTenMinutes;
        // Adds back the skipped labels: 18 per whole ten minutes, plus 2 per dropping minute after
        // the first of the block. E.g. 1800 pictures: rest 1800, 2·(1798/1798) = 2, giving 1802,
        // shown as 00:01:00;02. 17982 pictures give 18000, shown as 00:10:00;00.
        frames += 18 * tens + (rest > 1 ? 2 * ((rest - 2) / perMinute) : 0);
    }
    const int64_t ff = frames % fps;
    const int64_t totalSeconds = frames / fps;
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld;%02lld", static_cast<long long>((totalSeconds / 3600) % 24),
                  static_cast<long long>((totalSeconds / 60) % 60), static_cast<long long>(totalSeconds % 60),
                  static_cast<long long>(ff));
    return text;
}

bool TestSignal::Open(const CaptureFormat& format)
{
    m_format = format;
    const int w = format.Width(), h = format.Height();
    for (auto& plane : m_bars)
        plane.clear();
    // Planes are packed at width w for luma and w/2 for chroma (4:2:0). Each chroma sample takes
    // the colour at an even row and even column.
    m_bars[0].resize(static_cast<size_t>(w * h));
    m_bars[1].resize(static_cast<size_t>(w / 2 * h / 2));
    m_bars[2].resize(static_cast<size_t>(w / 2 * h / 2));
    const int barsHeight = h * 2 / 3;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The top two thirds hold the seven bars and x·7/w picks one of them: at w = 720, x
            // 0–102 is bar 0 and x 103 is bar 1. Everything below is black.
            const Yuv c = y < barsHeight ? kBars[x * 7 / w] : kBlack;
            m_bars[0][static_cast<size_t>(y * w + x)] = c.y;
            if ((x | y) % 2 == 0) {
                const size_t ci = static_cast<size_t>((y / 2) * (w / 2) + x / 2);
                m_bars[1][ci] = c.u;
                m_bars[2][ci] = c.v;
            }
        }
    }
    // One whole period of the tone at this rate.
    const int period = format.sampleRate / std::gcd(format.sampleRate, kToneHz);
    // A table of one full period loops without a jump: 48000 Hz gives 48000/gcd(48000, 1000) = 48
    // samples, and 44100 Hz gives 441.
    m_tone.resize(static_cast<size_t>(period));
    for (int i = 0; i < period; ++i)
        m_tone[static_cast<size_t>(i)] =
            static_cast<int16_t>(std::lround(kToneAmplitude * std::sin(2.0 * M_PI * kToneHz * i / format.sampleRate)));
    m_clock.Start(format);
    return true;
}

void TestSignal::DrawPicture(AVFrame* f, int64_t index, int64_t timecodeOrigin) const
{
    const int w = f->width, h = f->height;
    // Copies row by row because the frame's linesize can be wider than the packed width.
    for (int y = 0; y < h; ++y)
        std::memcpy(f->data[0] + static_cast<ptrdiff_t>(y) * f->linesize[0], &m_bars[0][static_cast<size_t>(y * w)],
                    static_cast<size_t>(w));
    for (int p = 1; p < 3; ++p)
        for (int y = 0; y < h / 2; ++y)
            std::memcpy(f->data[p] + static_cast<ptrdiff_t>(y) * f->linesize[p],
                        &m_bars[p][static_cast<size_t>(y * (w / 2))], static_cast<size_t>(w / 2));

    // The marker sweeps the lower band back and forth, 8 pixels a picture.
    const int travel = w - kMarkerSize;
    // Makes a triangle wave over 0..travel. At w = 720, travel = 672 and the period is 1344; index
    // 100 gives step 800, so x = 1344 − 800 = 544 on the way back.
    const int64_t step = (index * 8) % (2 * travel);
    const int x = static_cast<int>(step < travel ? step : 2 * travel - step);
    const int bandTop = h * 2 / 3;
    draw::FillLuma(f, x, bandTop + 12, kMarkerSize, kMarkerSize, kWhiteY);

    // Counts from the picture that set the origin, so that picture reads 00:00:00;00.
    const std::string tc = Timecode(index - timecodeOrigin, m_format.tvSystem);
    draw::DrawText(f, (w - draw::TextWidth(tc, kDigits) - kDigits.gap) / 2, h - kDigits.height - 24, tc, kDigits,
                   kWhiteY);
}

void TestSignal::FillTone(std::vector<int16_t>& audio, int64_t firstSample, int count) const
{
    // Writes count stereo pairs, with the same sample on both channels. Open must have filled
    // m_tone first, since the modulo needs a non-zero period.
    audio.resize(static_cast<size_t>(count) * 2);
    const int64_t period = static_cast<int64_t>(m_tone.size());
    // Starting at firstSample modulo the period keeps the tone continuous across pictures,
    // whatever each picture's sample count.
    int64_t phase = firstSample % period;
    for (int i = 0; i < count; ++i) {
        const int16_t s = m_tone[static_cast<size_t>(phase)];
        audio[static_cast<size_t>(2 * i)] = s;
        audio[static_cast<size_t>(2 * i + 1)] = s;
        if (++phase == period)
            phase = 0;
    }
}

bool TestSignal::Next(CaptureFrame& frame, int64_t& timecodeOrigin, const std::atomic<bool>& stop)
{
    const int64_t index = m_clock.WaitNext(stop);
    if (index < 0)
        return false;
    frame.index = index;
    frame.video.reset(AllocPicture(m_format));
    if (!frame.video)
        return false;
    // The first picture produced while the origin still holds kTimecodeStartsHere becomes time
    // code zero for every later picture.
    if (timecodeOrigin == kTimecodeStartsHere)
        timecodeOrigin = index;
    DrawPicture(frame.video.get(), index, timecodeOrigin);
    // SampleAt gives the picture's first sample on the recording's sample axis, so the tone's
    // phase follows the picture index.
    FillTone(frame.audio, m_format.SampleAt(index), m_format.SamplesForFrame(index));
    return true;
}

bool BlankSource::Open(const CaptureFormat& format)
{
    m_format = format;
    m_clock.Start(format);
    return true;
}

// The time code origin is ignored: a blank picture carries no time code.
bool BlankSource::Next(CaptureFrame& frame, int64_t&, const std::atomic<bool>& stop)
{
    const int64_t index = m_clock.WaitNext(stop);
    if (index < 0)
        return false;
    frame.index = index;
    frame.video.reset(AllocPicture(m_format));
    if (!frame.video)
        return false;
    AVFrame* f = frame.video.get();
    for (int p = 0; p < 3; ++p) {
        const int rows = p == 0 ? f->height : f->height / 2;
        for (int y = 0; y < rows; ++y)
            std::memset(f->data[p] + static_cast<ptrdiff_t>(y) * f->linesize[p], p == 0 ? kBlack.y : 128,
                        static_cast<size_t>(p == 0 ? f->width : f->width / 2));
    }
    // Silence: two zero samples per sample time, as stereo.
    frame.audio.assign(static_cast<size_t>(m_format.SamplesForFrame(index)) * 2, 0);
    return true;
}

} // namespace velta
