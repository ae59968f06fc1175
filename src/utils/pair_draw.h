// Uniform row indices for the pair samplers, several from each 64-bit draw.
#pragma once

#include <Eigen/Core>
#include <array>
#include <cstdint>
#include <random>
#include <utility>

namespace statphys {

// Draws i, then j, uniformly and independently from 0 … n−1.
//
// A sample takes some ten thousand indices, and one call of the Mersenne Twister costs several
// times what the rest of an index does; so the given generator only seeds (four of its
// outputs) a xoshiro256** stream that supplies the bits. Each 64-bit word is cut into 16-bit
// pieces (32-bit beyond 65536 rows), and each piece becomes an index by Lemire's
// multiply-and-shift with rejection, so there is no bias. Beyond 2³² rows each index is drawn
// from the given generator directly.
class PairDraw {
  public:
    PairDraw(Eigen::Index n, std::mt19937_64& rng)
        : rng_(rng),
          n_(static_cast<std::uint64_t>(n > 0 ? n : 1)),
          bits_(n_ <= (std::uint64_t{1} << 16)   ? 16
                : n_ <= (std::uint64_t{1} << 32) ? 32
                                                 : 64),
          mask_(bits_ == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits_) - 1),
          pick_(0, static_cast<Eigen::Index>(n_ - 1)) {
        for (auto& word : state_) word = rng();
        // An all-zero state would stay zero for ever.
        if ((state_[0] | state_[1] | state_[2] | state_[3]) == 0) state_[0] = 1;
    }

    std::pair<Eigen::Index, Eigen::Index> operator()() {
        if (bits_ == 16) {
            // Both indices from one half of a word, with a fall-back for the rare piece that
            // Lemire's test rejects.
            if (left_ < 2) {
                word_ = next();
                left_ = 4;
            }
            std::uint64_t mi = (word_ & 0xFFFF) * n_;
            std::uint64_t mj = ((word_ >> 16) & 0xFFFF) * n_;
            word_ >>= 32;
            left_ -= 2;
            if ((mi & 0xFFFF) < n_) mi = settle(mi);
            if ((mj & 0xFFFF) < n_) mj = settle(mj);
            return {static_cast<Eigen::Index>(mi >> 16), static_cast<Eigen::Index>(mj >> 16)};
        }
        const Eigen::Index i = index();
        return {i, index()};
    }

  private:
    Eigen::Index index() {
        if (bits_ == 64) return pick_(rng_);
        std::uint64_t m = piece() * n_;
        if ((m & mask_) < n_) m = settle(m);
        return static_cast<Eigen::Index>(m >> bits_);
    }

    // Lemire's rejection: a product whose low part falls below 2^bits mod n is drawn again.
    std::uint64_t settle(std::uint64_t m) {
        const std::uint64_t threshold = (mask_ + 1 - n_) % n_;
        while ((m & mask_) < threshold) m = piece() * n_;
        return m;
    }

    std::uint64_t piece() {
        if (left_ == 0) {
            word_ = next();
            left_ = 64 / bits_;
        }
        const std::uint64_t p = word_ & mask_;
        word_ >>= bits_ % 64;
        --left_;
        return p;
    }

    // xoshiro256** (Blackman and Vigna): 256 bits of state, period 2²⁵⁶ − 1.
    std::uint64_t next() {
        const std::uint64_t result = rotl(state_[1] * 5, 7) * 9;
        const std::uint64_t t = state_[1] << 17;
        state_[2] ^= state_[0];
        state_[3] ^= state_[1];
        state_[1] ^= state_[2];
        state_[0] ^= state_[3];
        state_[2] ^= t;
        state_[3] = rotl(state_[3], 45);
        return result;
    }
    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

    std::mt19937_64& rng_;
    std::uint64_t n_;
    int bits_;
    std::uint64_t mask_;
    std::uniform_int_distribution<Eigen::Index> pick_;
    std::array<std::uint64_t, 4> state_{};
    std::uint64_t word_ = 0;
    int left_ = 0;
};

}  // namespace statphys
