// The PNG readers on the built content: the game's reader (libdeflate for plain files, libpng for the rest)
// against libpng alone, libspng and stb_image, each giving the game's 0xAARRGGBB pixels (the peers' RGBA bytes
// are swapped into them, as the game would have to). One benchmark decodes every picture of a folder once:
// the data folder of the build, or the folder named by ILVANE_PNG_BENCH_FOLDER.
#include "graphics/PngCodec.h"

#include <benchmark/benchmark.h>
#include <spng.h>
#include <stb_image.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Picture {
    std::string name;
    std::vector<uint8_t> file;
};

const std::vector<Picture>& Pictures()
{
    static const std::vector<Picture> pictures = [] {
        const char* folder = std::getenv("ILVANE_PNG_BENCH_FOLDER");
        const fs::path root = folder != nullptr ? fs::path(folder) : fs::path(ILVANE_BENCH_DATA) / "data";
        std::vector<Picture> found;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
            if (entry.path().extension() != ".png")
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            found.push_back({entry.path().filename().string(), std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                                                                    std::istreambuf_iterator<char>())});
        }
        return found;
    }();
    return pictures;
}

// R, G, B, A bytes into 0xAARRGGBB words, as the game's pixels are.
void RgbaToPixels(uint8_t* bytes, size_t pixels)
{
    for (size_t i = 0; i < pixels; ++i) {
        uint32_t word;
        std::memcpy(&word, bytes + i * 4, 4);
        word = (word & 0xFF00FF00u) | (word & 0x00FF0000u) >> 16 | (word & 0x000000FFu) << 16;
        std::memcpy(bytes + i * 4, &word, 4);
    }
}

size_t DecodeGame(const std::vector<uint8_t>& file)
{
    const auto image = ImageLib::DecodePNG(file);
    return image ? size_t(image->GetWidth()) * size_t(image->GetHeight()) : 0;
}

size_t DecodeLibpng(const std::vector<uint8_t>& file)
{
    const auto image = ImageLib::DecodePNGWithLibpng(file);
    return image ? size_t(image->GetWidth()) * size_t(image->GetHeight()) : 0;
}

size_t DecodeSpng(const std::vector<uint8_t>& file)
{
    spng_ctx* context = spng_ctx_new(0);
    size_t pixels = 0;
    size_t size = 0;
    if (spng_set_png_buffer(context, file.data(), file.size()) == 0 &&
        spng_decoded_image_size(context, SPNG_FMT_RGBA8, &size) == 0) {
        auto bytes = std::make_unique_for_overwrite<uint8_t[]>(size);
        if (spng_decode_image(context, bytes.get(), size, SPNG_FMT_RGBA8, 0) == 0) {
            pixels = size / 4;
            RgbaToPixels(bytes.get(), pixels);
            benchmark::DoNotOptimize(bytes.get());
        }
    }
    spng_ctx_free(context);
    return pixels;
}

size_t DecodeStb(const std::vector<uint8_t>& file)
{
    int width = 0;
    int height = 0;
    int channels = 0;
    stbi_uc* bytes = stbi_load_from_memory(file.data(), int(file.size()), &width, &height, &channels, 4);
    if (bytes == nullptr)
        return 0;
    const size_t pixels = size_t(width) * size_t(height);
    RgbaToPixels(bytes, pixels);
    benchmark::DoNotOptimize(bytes);
    stbi_image_free(bytes);
    return pixels;
}

template <size_t (*Decode)(const std::vector<uint8_t>&)>
void BM_DecodeAll(benchmark::State& state)
{
    const std::vector<Picture>& pictures = Pictures();
    size_t pixels = 0;
    for (auto _ : state) {
        pixels = 0;
        for (const Picture& picture : pictures)
            pixels += Decode(picture.file);
        benchmark::DoNotOptimize(pixels);
    }
    state.counters["pictures"] = double(pictures.size());
    state.counters["Mpixel"] = double(pixels) / 1e6;
}

// The largest picture alone: the floor a level shows (or the old six-floor sheet, in a folder that has it).
template <size_t (*Decode)(const std::vector<uint8_t>&)>
void BM_DecodeFloor(benchmark::State& state)
{
    const std::vector<uint8_t>* floor = nullptr;
    for (const Picture& picture : Pictures()) {
        if (picture.name == "floor.png" || (floor == nullptr && picture.name == "floor_c1.png"))
            floor = &picture.file;
    }
    if (floor == nullptr) {
        state.SkipWithError("no floor picture");
        return;
    }
    size_t pixels = 0;
    for (auto _ : state) {
        pixels = Decode(*floor);
        benchmark::DoNotOptimize(pixels);
    }
    state.counters["Mpixel"] = double(pixels) / 1e6;
}

BENCHMARK(BM_DecodeAll<DecodeGame>)->Name("All/game")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeAll<DecodeLibpng>)->Name("All/libpng")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeAll<DecodeSpng>)->Name("All/spng")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeAll<DecodeStb>)->Name("All/stb_image")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeFloor<DecodeGame>)->Name("Floor/game")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeFloor<DecodeLibpng>)->Name("Floor/libpng")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeFloor<DecodeSpng>)->Name("Floor/spng")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeFloor<DecodeStb>)->Name("Floor/stb_image")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
