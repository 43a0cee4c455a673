/*
 * Scales a design rectangle to pixels and averages the red, green and blue bytes inside it,
 * leaving alpha out.
 */
#include "support/PixelMean.h"

Mean meanOf(const std::vector<std::uint8_t>& rgba, int w, int h, engine::Rect design) {
    const float sx = w / 720.0f, sy = h / 1280.0f;
    const int x0 = int(design.getMinX() * sx), x1 = int(design.getMaxX() * sx);
    // Rows count from the top but design y grows upwards, so the largest y gives the first row:
    // with h 640, y 1080 to 1280 becomes rows 0 to 99.
    const int y0 = h - int(design.getMaxY() * sy), y1 = h - int(design.getMinY() * sy);
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const std::uint8_t* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
            r += p[0];
            g += p[1];
            b += p[2];
            ++n;
        }
    }
    return n ? Mean{r / n, g / n, b / n} : Mean{};
}
