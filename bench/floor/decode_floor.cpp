// decode_floor: the least any converter must spend on a folder of JPEG pictures, in one
// process: each picture only decoded, by libjpeg with the DCT scaling ImageMagick's decoder hint
// chooses (the largest reduction of 1/2 to 1/8 that leaves each side at least MIN pixels), on
// every core, and nothing else: no resize, no icon, no file written.
//
//   decode_floor MIN PICTURE...     prints the milliseconds it took
// libjpeg's header takes FILE and size_t as given.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csetjmp>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {
struct ErrorExit {
    jpeg_error_mgr manager;
    std::jmp_buf back;
};

void giveUp(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorExit*>(info->err)->back, 1);
}

// The reduction the hint allows: the smallest scale of 1/8 .. 8/8 that keeps both sides at
// least the minimum, as libjpeg's own scaling rounds them up.
unsigned eighths(unsigned width, unsigned height, unsigned minimum) {
    for (unsigned n = 1; n < 8; ++n)
        if ((width * n + 7) / 8 >= minimum && (height * n + 7) / 8 >= minimum)
            return n;
    return 8;
}

bool decode(const char* path, unsigned minimum, std::vector<unsigned char>& row) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return false;
    jpeg_decompress_struct info{};
    ErrorExit error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = giveUp;
    if (setjmp(error.back)) {
        jpeg_destroy_decompress(&info);
        std::fclose(file);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    info.scale_num = eighths(info.image_width, info.image_height, minimum);
    info.scale_denom = 8;
    jpeg_start_decompress(&info);
    row.resize(std::size_t(info.output_width) * info.output_components);
    JSAMPROW rows[] = {row.data()};
    while (info.output_scanline < info.output_height)
        jpeg_read_scanlines(&info, rows, 1);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return true;
}
} // namespace

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: decode_floor MIN PICTURE...\n");
        return 2;
    }
    const unsigned minimum = unsigned(std::strtoul(argv[1], nullptr, 10));
    const std::vector<std::string> pictures(argv + 2, argv + argc);
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < cores; ++t)
        threads.emplace_back([&] {
            std::vector<unsigned char> row;
            for (std::size_t i = next++; i < pictures.size(); i = next++)
                if (!decode(pictures[i].c_str(), minimum, row))
                    failed = true;
        });
    for (std::thread& thread : threads)
        thread.join();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (failed) {
        std::fprintf(stderr, "decode_floor: a picture could not be decoded\n");
        return 1;
    }
    std::printf("%.1f\n", ms);
    return 0;
}
