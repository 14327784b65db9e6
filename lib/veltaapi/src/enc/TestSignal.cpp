#include "enc/TestSignal.h"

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
    {180, 128, 128}, {162, 44, 142}, {131, 156, 44}, {112, 72, 58},
    {84, 184, 198},  {65, 100, 212}, {35, 212, 114},
};
constexpr Yuv kBlack{16, 128, 128};
constexpr uint8_t kWhiteY = 235;

constexpr int kMarkerSize = 48;
constexpr int kDigitWidth = 20;
constexpr int kDigitHeight = 36;
constexpr int kStroke = 4;
constexpr int kToneHz = 1000;
constexpr double kToneAmplitude = 0.25 * 32767.0;

// Segments a..g of a seven-segment digit.
constexpr uint8_t kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

AVFrame* AllocPicture(const CaptureFormat& format) {
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = format.Width();
    frame->height = format.Height();
    if (av_frame_get_buffer(frame, 0) < 0)
        av_frame_free(&frame);
    return frame;
}

void FillRect(AVFrame* f, int x, int y, int w, int h, uint8_t luma) {
    x = std::max(0, x);
    y = std::max(0, y);
    w = std::min(w, f->width - x);
    h = std::min(h, f->height - y);
    for (int row = 0; row < h; ++row)
        std::memset(f->data[0] + static_cast<ptrdiff_t>(y + row) * f->linesize[0] + x, luma, static_cast<size_t>(std::max(0, w)));
}

void DrawDigit(AVFrame* f, int x, int y, int digit) {
    const uint8_t s = kSegments[digit];
    const int w = kDigitWidth, h = kDigitHeight, t = kStroke, half = h / 2;
    if (s & 0x01) FillRect(f, x, y, w, t, kWhiteY);                    // a
    if (s & 0x02) FillRect(f, x + w - t, y, t, half, kWhiteY);         // b
    if (s & 0x04) FillRect(f, x + w - t, y + half, t, h - half, kWhiteY);  // c
    if (s & 0x08) FillRect(f, x, y + h - t, w, t, kWhiteY);            // d
    if (s & 0x10) FillRect(f, x, y + half, t, h - half, kWhiteY);      // e
    if (s & 0x20) FillRect(f, x, y, t, half, kWhiteY);                 // f
    if (s & 0x40) FillRect(f, x, y + half - t / 2, w, t, kWhiteY);     // g
}

}  // namespace

std::string TestSignal::Timecode(int64_t frames, int tvSystem) {
    if (frames < 0)
        frames = 0;
    int fps = 25;
    if (tvSystem != 1) {
        // Drop-frame: labels ;00 and ;01 are skipped at each minute except
        // every tenth.
        fps = 30;
        const int64_t perTenMinutes = 17982;
        const int64_t perMinute = 1798;
        const int64_t tens = frames / perTenMinutes;
        const int64_t rest = frames % perTenMinutes;
        frames += 18 * tens + (rest > 1 ? 2 * ((rest - 2) / perMinute) : 0);
    }
    const int64_t ff = frames % fps;
    const int64_t totalSeconds = frames / fps;
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld;%02lld",
                  static_cast<long long>((totalSeconds / 3600) % 24),
                  static_cast<long long>((totalSeconds / 60) % 60),
                  static_cast<long long>(totalSeconds % 60), static_cast<long long>(ff));
    return text;
}

bool TestSignal::Open(const CaptureFormat& format) {
    m_format = format;
    const int w = format.Width(), h = format.Height();
    for (auto& plane : m_bars)
        plane.clear();
    m_bars[0].resize(static_cast<size_t>(w * h));
    m_bars[1].resize(static_cast<size_t>(w / 2 * h / 2));
    m_bars[2].resize(static_cast<size_t>(w / 2 * h / 2));
    const int barsHeight = h * 2 / 3;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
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
    m_tone.resize(static_cast<size_t>(period));
    for (int i = 0; i < period; ++i)
        m_tone[static_cast<size_t>(i)] = static_cast<int16_t>(
            std::lround(kToneAmplitude * std::sin(2.0 * M_PI * kToneHz * i / format.sampleRate)));
    m_clock.Start(format);
    return true;
}

void TestSignal::DrawPicture(AVFrame* f, int64_t index, int64_t timecodeOrigin) const {
    const int w = f->width, h = f->height;
    for (int y = 0; y < h; ++y)
        std::memcpy(f->data[0] + static_cast<ptrdiff_t>(y) * f->linesize[0], &m_bars[0][static_cast<size_t>(y * w)], static_cast<size_t>(w));
    for (int p = 1; p < 3; ++p)
        for (int y = 0; y < h / 2; ++y)
            std::memcpy(f->data[p] + static_cast<ptrdiff_t>(y) * f->linesize[p], &m_bars[p][static_cast<size_t>(y * (w / 2))], static_cast<size_t>(w / 2));

    // The marker sweeps the lower band back and forth, 8 pixels a picture.
    const int travel = w - kMarkerSize;
    const int64_t step = (index * 8) % (2 * travel);
    const int x = static_cast<int>(step < travel ? step : 2 * travel - step);
    const int bandTop = h * 2 / 3;
    FillRect(f, x, bandTop + 12, kMarkerSize, kMarkerSize, kWhiteY);

    const std::string tc = Timecode(index - timecodeOrigin, m_format.tvSystem);
    const int charWidth = kDigitWidth + 8;
    int cx = (w - static_cast<int>(tc.size()) * charWidth) / 2;
    const int cy = h - kDigitHeight - 24;
    for (char c : tc) {
        if (c >= '0' && c <= '9') {
            DrawDigit(f, cx, cy, c - '0');
        } else {
            const int dot = kStroke + 1;
            const int dx = cx + (kDigitWidth - dot) / 2;
            FillRect(f, dx, cy + kDigitHeight / 4, dot, dot, kWhiteY);
            FillRect(f, dx, cy + kDigitHeight * 3 / 4 - dot, dot, dot, kWhiteY);
            if (c == ';')
                FillRect(f, dx - 2, cy + kDigitHeight * 3 / 4, 3, 6, kWhiteY);
        }
        cx += charWidth;
    }
}

void TestSignal::FillTone(std::vector<int16_t>& audio, int64_t firstSample, int count) const {
    audio.resize(static_cast<size_t>(count) * 2);
    const int64_t period = static_cast<int64_t>(m_tone.size());
    int64_t phase = firstSample % period;
    for (int i = 0; i < count; ++i) {
        const int16_t s = m_tone[static_cast<size_t>(phase)];
        audio[static_cast<size_t>(2 * i)] = s;
        audio[static_cast<size_t>(2 * i + 1)] = s;
        if (++phase == period)
            phase = 0;
    }
}

bool TestSignal::Next(CaptureFrame& frame, int64_t& timecodeOrigin, const std::atomic<bool>& stop) {
    const int64_t index = m_clock.WaitNext(stop);
    if (index < 0)
        return false;
    frame.index = index;
    frame.video.reset(AllocPicture(m_format));
    if (!frame.video)
        return false;
    if (timecodeOrigin == kTimecodeStartsHere)
        timecodeOrigin = index;
    DrawPicture(frame.video.get(), index, timecodeOrigin);
    FillTone(frame.audio, m_format.SampleAt(index), m_format.SamplesForFrame(index));
    return true;
}

bool BlankSource::Open(const CaptureFormat& format) {
    m_format = format;
    m_clock.Start(format);
    return true;
}

bool BlankSource::Next(CaptureFrame& frame, int64_t&, const std::atomic<bool>& stop) {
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
            std::memset(f->data[p] + static_cast<ptrdiff_t>(y) * f->linesize[p], p == 0 ? kBlack.y : 128, static_cast<size_t>(p == 0 ? f->width : f->width / 2));
    }
    frame.audio.assign(static_cast<size_t>(m_format.SamplesForFrame(index)) * 2, 0);
    return true;
}

}  // namespace velta
