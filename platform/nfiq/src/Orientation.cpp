/*
 * Finds the dominant gradient direction of each block and how strongly the gradients agree on it.
 * Gradient products are first summed per block, then pooled over the block and its neighbours, and
 * angle and certainty are both read from that pooled sum.
 */
#include "Orientation.h"

#include <algorithm>
#include <cmath>

#include "Params.h"

namespace qvnfiq {

namespace {

struct Tensor {
    double xx = 0, yy = 0, xy = 0;
    Tensor& operator+=(const Tensor& o) {
        xx += o.xx;
        yy += o.yy;
        xy += o.xy;
        return *this;
    }
};

// Structure tensor of each block from central differences; border pixels of the
// image have no full neighbourhood and are skipped.
std::vector<Tensor> blockTensors(const GreyImage& image, int cols, int rows) {
    std::vector<Tensor> tensors(static_cast<size_t>(cols) * rows);
    const int w = image.width;
    for (int r = 0; r < rows; ++r) {
        const int y0 = std::max(1, r * params::blockSize);
        const int y1 = std::min(image.height - 1, (r + 1) * params::blockSize);
        for (int c = 0; c < cols; ++c) {
            const int x0 = std::max(1, c * params::blockSize);
            const int x1 = std::min(w - 1, (c + 1) * params::blockSize);
            Tensor t;
            for (int y = y0; y < y1; ++y) {
                const uint8_t* p = image.pixels + static_cast<size_t>(y) * w;
                for (int x = x0; x < x1; ++x) {
                    // The differences are not halved. The factor cancels in the angle and in the
                    // certainty ratio, but it does scale the energy compared with
                    // minGradientEnergy.
                    const double gx = static_cast<double>(p[x + 1]) - p[x - 1];
                    const double gy = static_cast<double>(p[x + w]) - p[x - w];
                    t.xx += gx * gx;
                    t.yy += gy * gy;
                    t.xy += gx * gy;
                }
            }
            tensors[static_cast<size_t>(r) * cols + c] = t;
        }
    }
    return tensors;
}

}  // namespace

OrientationField orientationField(const GreyImage& image, int cols, int rows) {
    const std::vector<Tensor> tensors = blockTensors(image, cols, rows);
    OrientationField field{BlockMap(cols, rows), BlockMap(cols, rows)};
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            Tensor sum;
            // Tensors can be added where angles could not: the two flanks of a ridge have opposite
            // gradients, yet their products are equal and reinforce each other.
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc) {
                    const int nc = c + dc, nr = r + dr;
                    if (nc >= 0 && nr >= 0 && nc < cols && nr < rows)
                        sum += tensors[static_cast<size_t>(nr) * cols + nc];
                }
            const double energy = sum.xx + sum.yy;
            // The tensor encodes twice the angle, hence the half; results lie within -pi/2..pi/2.
            // Gradients purely along y give atan2(0, negative) = pi, so the normal is pi/2.
            field.normalAngle.at(c, r) = static_cast<float>(0.5 * std::atan2(2 * sum.xy, sum.xx - sum.yy));
            if (energy > params::minGradientEnergy) {
                // With xx = 90, yy = 10 and xy = 0 the certainty is 80 / 100 = 0.8; equal xx and
                // yy with xy = 0 give 0. The energy test keeps flat areas from dividing by zero.
                const double spread = std::hypot(sum.xx - sum.yy, 2 * sum.xy);
                field.certainty.at(c, r) = static_cast<float>(spread / energy);
            }
        }
    return field;
}

}  // namespace qvnfiq
