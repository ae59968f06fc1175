// Uniform row indices for the pair samplers, several from each draw of the generator.
#pragma once

#include <Eigen/Core>
#include <cstdint>
#include <limits>
#include <random>
#include <utility>

namespace statphys {

// Draws i, then j, uniformly and independently from 0 … n−1. Each 64-bit output of the
// generator is cut into 16-bit pieces (32-bit beyond 65536 rows), and each piece becomes an
// index by Lemire's multiply-and-shift with rejection, so there is no bias and a pair costs
// half a generator call at the program's sizes. Beyond 2³² rows each index takes one draw.
class PairDraw {
  public:
    explicit PairDraw(Eigen::Index n)
        : n_(static_cast<std::uint64_t>(n > 0 ? n : 1)),
          bits_(n_ <= (std::uint64_t{1} << 16)   ? 16
                : n_ <= (std::uint64_t{1} << 32) ? 32
                                                 : 64),
          mask_(bits_ == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits_) - 1),
          pick_(0, static_cast<Eigen::Index>(n_ - 1)) {}

    std::pair<Eigen::Index, Eigen::Index> operator()(std::mt19937_64& rng) {
        const Eigen::Index i = index(rng);
        return {i, index(rng)};
    }

  private:
    std::uint64_t piece(std::mt19937_64& rng) {
        if (left_ == 0) {
            word_ = rng();
            left_ = 64 / bits_;
        }
        const std::uint64_t p = word_ & mask_;
        word_ >>= bits_ % 64;
        --left_;
        return p;
    }

    Eigen::Index index(std::mt19937_64& rng) {
        if (bits_ == 64) return pick_(rng);
        std::uint64_t m = piece(rng) * n_;
        if ((m & mask_) < n_) {
            const std::uint64_t threshold = (mask_ + 1 - n_) % n_;  // 2^bits mod n
            while ((m & mask_) < threshold) m = piece(rng) * n_;
        }
        return static_cast<Eigen::Index>(m >> bits_);
    }

    std::uint64_t n_;
    int bits_;
    std::uint64_t mask_;
    std::uint64_t word_ = 0;
    int left_ = 0;
    std::uniform_int_distribution<Eigen::Index> pick_;
};

}  // namespace statphys
