// The built music: every piece runs a minute before it repeats, as the circular autocorrelation of its decoded loop
// shows (the loop plays end to start, so a lag wraps around).
#include "platform/audio/OggDecoder.h"
#include "platform/files/FileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kRate = 44100;
constexpr int kDecimation = 4; // 11,025 samples a second keep every note and chord of the music
constexpr double kRepeatSeconds = 60;
constexpr double kMostLikeness = 0.95;
// Within the first half second a signal is like itself (a held note, the lobe round lag 0): no repeat of the music.
constexpr double kShortestRepeat = 0.5;

void Fft(std::vector<std::complex<double>>& a, bool inverse)
{
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (size_t length = 2; length <= n; length <<= 1) {
        const double angle = 2 * M_PI / double(length) * (inverse ? 1 : -1);
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        for (size_t i = 0; i < n; i += length) {
            std::complex<double> w(1);
            for (size_t k = 0; k < length / 2; ++k) {
                const std::complex<double> u = a[i + k];
                const std::complex<double> v = a[i + k + length / 2] * w;
                a[i + k] = u + v;
                a[i + k + length / 2] = u - v;
                w *= step;
            }
        }
    }
}

/// The loop's mono samples at kRate / kDecimation, mean removed.
std::vector<double> DecodedLoop(const fs::path& file)
{
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(Platform::ReadWholeFile(file.string(), bytes)) << file;
    auto decoder = Platform::OggDecoder::Open(Platform::ByteSoundSource(bytes));
    EXPECT_NE(decoder, nullptr) << file;
    if (!decoder)
        return {};
    EXPECT_EQ(decoder->Format().channels, 1) << file;
    EXPECT_EQ(decoder->Format().samplesPerSecond, uint32_t(kRate)) << file;
    std::vector<uint8_t> pcm(decoder->TotalBytes());
    EXPECT_TRUE(Platform::DecodeWhole(*decoder, pcm)) << file;
    std::vector<double> loop(pcm.size() / 2 / kDecimation);
    for (size_t i = 0; i < loop.size(); ++i) {
        double sum = 0;
        for (size_t k = 0; k < kDecimation; ++k) {
            const size_t at = 2 * (i * kDecimation + k);
            sum += double(int16_t(uint16_t(pcm[at] | pcm[at + 1] << 8)));
        }
        loop[i] = sum / kDecimation;
    }
    double mean = 0;
    for (double v : loop)
        mean += v;
    mean /= double(std::max<size_t>(loop.size(), 1));
    for (double& v : loop)
        v -= mean;
    return loop;
}

/// The circular autocorrelation of `loop` at every lag, as a share of the loop's energy.
std::vector<double> Likeness(const std::vector<double>& loop)
{
    const size_t n = loop.size();
    size_t size = 1;
    while (size < 2 * n)
        size <<= 1;
    std::vector<std::complex<double>> spectrum(size);
    for (size_t i = 0; i < n; ++i)
        spectrum[i] = loop[i];
    Fft(spectrum, false);
    for (auto& bin : spectrum)
        bin = std::norm(bin);
    Fft(spectrum, true);
    // Linear to circular: a lag reaches past the end into the start.
    std::vector<double> likeness(n);
    const double energy = spectrum[0].real();
    for (size_t lag = 0; lag < n; ++lag)
        likeness[lag] = (spectrum[lag].real() + (lag > 0 ? spectrum[n - lag].real() : 0)) / energy;
    return likeness;
}

TEST(MusicContentRules, EveryPieceRunsAMinuteBeforeItRepeats)
{
    const fs::path folder = fs::path(ILVANE_DATA_FOLDER) / "music";
    std::vector<fs::path> pieces;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".ogg")
            pieces.push_back(entry.path());
    std::sort(pieces.begin(), pieces.end());
    ASSERT_EQ(pieces.size(), 4u) << "the menu's and the three cafes' music";
    constexpr double kSampleRate = double(kRate) / kDecimation;
    for (const fs::path& piece : pieces) {
        SCOPED_TRACE(piece.filename().string());
        const std::vector<double> loop = DecodedLoop(piece);
        ASSERT_FALSE(loop.empty());
        const double seconds = double(loop.size()) / kSampleRate;
        EXPECT_GE(seconds, kRepeatSeconds);
        const std::vector<double> likeness = Likeness(loop);
        const auto first = size_t(kShortestRepeat * kSampleRate);
        // Lags near the loop's length wrap round to lag 0's lobe; a loop shorter than a minute fails above.
        const auto last =
            std::min(likeness.size() - std::min(likeness.size(), first), size_t(kRepeatSeconds * kSampleRate));
        double most = 0;
        size_t at = 0;
        for (size_t lag = first; lag < last; ++lag) {
            if (likeness[lag] > most) {
                most = likeness[lag];
                at = lag;
            }
        }
        EXPECT_LE(most, kMostLikeness) << "a loop of " << seconds << " s is " << most << " like itself "
                                       << double(at) / kSampleRate << " s later";
    }
}

TEST(MusicContentRules, TheArchiveKeepsToItsBudget)
{
    // The longer music is most of the archive's bytes.
    EXPECT_LE(fs::file_size(ILVANE_DATA_PAK), uint64_t(12) << 20);
}

} // namespace
