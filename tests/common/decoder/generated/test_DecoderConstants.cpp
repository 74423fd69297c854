// Properties the generated constant tables must have.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "decoder/generated/DecoderConstants.h"

namespace {

// The decoder's windows and filter taps are tested in two ways: against a few listed values, each
// with its own tolerance, and against the mathematical conditions that reconstruction relies on.
// Windows must be power complementary with their mirror image. Filters must be orthonormal under
// shifts by their number of bands, which all goes through one shared inner product. The second
// kind of check covers whole tables, so it catches a wrong entry between the listed ones.
struct Sample {
    int n;
    double value, tolerance;
};

TEST(Constants, SecondLongWindowShowsItsSampleValues)
{
    const Sample samples[] = {{0, 1.3e-8, 5e-10},  {64, 0.0078, 5e-5},  {128, 0.0547, 5e-5},   {256, 0.2851, 5e-5},
                              {384, 0.5307, 5e-5}, {512, 0.7077, 5e-5}, {640, 0.8485, 5e-5},   {768, 0.9591, 5e-5},
                              {896, 0.9986, 5e-5}, {960, 0.99997, 5e-6}, {1023, 1.0, 5e-7}};
    for (const Sample& s : samples)
        EXPECT_NEAR(kTXCSecondLongWindow[s.n], s.value, s.tolerance) << s.n;
    for (int n = 0; n < 1024; ++n) {
        const double a = kTXCSecondLongWindow[n], b = kTXCSecondLongWindow[1023 - n];
        // A long window and its mirror image overlap in neighbouring frames, and the squares must
        // add up to 1 for the overlapped sum to keep its level.
        ASSERT_NEAR(a * a + b * b, 1.0, 2e-7) << n;
        if (n > 0) {
            ASSERT_GE(kTXCSecondLongWindow[n], kTXCSecondLongWindow[n - 1]);
        }
    }
}

TEST(Constants, ShortWindowShowsItsSampleValues)
{
    const Sample samples[] = {{16, 2.1e-9, 5e-11}, {24, 3.1e-6, 5e-8},  {32, 3.7e-4, 5e-6},   {40, 0.0097, 5e-5},
                              {48, 0.0880, 5e-5},  {56, 0.3507, 5e-5},  {60, 0.5427, 5e-5},   {64, 0.7285, 5e-5},
                              {72, 0.9518, 5e-5},  {80, 0.9975, 5e-5},  {88, 0.99998, 5e-6}};
    for (const Sample& s : samples)
        EXPECT_NEAR(kTXCShortWindow[s.n], s.value, s.tolerance) << s.n;
    // The window starts with a flat run of tiny values that are not zero, and below it ends with
    // 32 values of 1.
    for (int n = 0; n <= 9; ++n)
        EXPECT_NEAR(kTXCShortWindow[n], 1.3e-12, 5e-14) << n;
    for (int n = 96; n < 128; ++n)
        EXPECT_NEAR(kTXCShortWindow[n], 1.0, 5e-7) << n;
    for (int n = 0; n < 128; ++n) {
        const double a = kTXCShortWindow[n], b = kTXCShortWindow[127 - n];
        ASSERT_NEAR(a * a + b * b, 1.0, 2e-7) << n;
    }
}

struct Pair {
    const double* lp;
    const double* hp;
    int taps;
    // Half the number of taps in all three pairs.
    int moments;
    double orthogonality;  // how exactly the taps meet the conditions
};

// Inner product of h with g read shift places further on, over the taps where both exist. It moves
// g in one direction only, so callers swap the arguments to test the other.
double Shifted(const double* h, const double* g, int taps, int shift)
{
    double s = 0;
    for (int n = 0; n + shift < taps; ++n)
        s += h[n] * g[n + shift];
    return s;
}

TEST(Constants, TwoBandPairsAreOrthonormalWithVanishingMoments)
{
    const Pair pairs[] = {{kTXCLowpass10, kTXCHighpass10, 10, 5, 1e-14},
                          {kTXCLowpass20, kTXCHighpass20, 20, 10, 1e-14},
                          {kTXCLowpass40, kTXCHighpass40, 40, 20, 2e-6}};
    for (const Pair& p : pairs) {
        double sum = 0;
        for (int n = 0; n < p.taps; ++n) {
            sum += p.lp[n];
            // The highpass is the lowpass reversed with alternating signs, starting with minus:
            // for 10 taps, hp[0] = -lp[9] and hp[1] = lp[8].
            EXPECT_DOUBLE_EQ(p.hp[n], ((n + 1) % 2 ? -1.0 : 1.0) * p.lp[p.taps - 1 - n]);
        }
        EXPECT_NEAR(sum, std::sqrt(2.0), p.orthogonality) << p.taps;
        EXPECT_NEAR(Shifted(p.lp, p.lp, p.taps, 0), 1.0, p.orthogonality) << p.taps;
        // Only even shifts matter, since each band keeps every second output. The highpass against
        // itself needs no check, as its products follow from the lowpass through the mirror
        // relation above.
        for (int shift = 2; shift < p.taps; shift += 2) {
            EXPECT_NEAR(Shifted(p.lp, p.lp, p.taps, shift), 0.0, p.orthogonality) << p.taps << " " << shift;
            EXPECT_NEAR(Shifted(p.lp, p.hp, p.taps, shift), 0.0, p.orthogonality) << p.taps << " " << shift;
            EXPECT_NEAR(Shifted(p.hp, p.lp, p.taps, shift), 0.0, p.orthogonality) << p.taps << " " << shift;
        }
        // Vanishing moments: the highpass kills polynomials below the order
        // (checked on a centred axis, so that the sums stay well scaled).
        for (int k = 0; k < p.moments; ++k) {
            double moment = 0, scale = 0;
            for (int n = 0; n < p.taps; ++n) {
                // For 10 taps the axis runs from -0.45 to 0.45.
                const double x = (n - (p.taps - 1) / 2.0) / p.taps;
                moment += p.hp[n] * std::pow(x, k);
                // The sum of absolute terms makes the bound relative, so high powers with tiny
                // terms are tested as strictly as low ones.
                scale += std::fabs(p.hp[n] * std::pow(x, k));
            }
            EXPECT_LT(std::fabs(moment), (p.taps == 40 ? 1e-5 : 1e-12) * scale) << p.taps << " moment " << k;
        }
    }
    // The listed values, to their printed precision.
    EXPECT_NEAR(kTXCLowpass10[0], 0.0033357253, 5e-11);
    EXPECT_NEAR(kTXCLowpass10[9], 0.1601024, 5e-8);
    EXPECT_NEAR(kTXCLowpass20[0], -0.0014416961, 5e-11);
    EXPECT_NEAR(kTXCLowpass20[19], 0.0002453756, 5e-11);
    EXPECT_EQ(kTXCLowpass40[16], 0.65781885);
}

TEST(Constants, FourBandSetIsOrthonormalUnderShiftsByFour)
{
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b)
            for (int shift = 0; shift < 84; shift += 4) {
                // Both orders of a and b occur in the loops, which covers shifts in either
                // direction.
                const double want = (a == b && shift == 0) ? 1.0 : 0.0;
                ASSERT_NEAR(Shifted(kTXCFourBand[a], kTXCFourBand[b], 84, shift), want, 1e-13)
                    << a << " " << b << " " << shift;
            }
    double sum0 = 0, alternating3 = 0;
    for (int n = 0; n < 84; ++n) {
        sum0 += kTXCFourBand[0][n];
        // The alternating sum is the response at half the sample rate, where the top band must
        // pass, as the plain sum is the response at zero frequency for the lowest band. The size 2
        // is the square root of the four bands.
        alternating3 += (n % 2 ? -1.0 : 1.0) * kTXCFourBand[3][n];
    }
    EXPECT_NEAR(sum0, 2.0, 1e-12);
    EXPECT_NEAR(alternating3, -2.0, 1e-12);
    // Each filter keeps most of its energy in its own quarter of the band.
    const double pi = 3.14159265358979323846;
    for (int b = 0; b < 4; ++b) {
        double inside = 0, total = 0;
        for (int j = 0; j < 512; ++j) {
            // Takes the middle of each of 512 equal steps from 0 to pi.
            const double omega = pi * (j + 0.5) / 512;
            double re = 0, im = 0;
            for (int n = 0; n < 84; ++n) {
                re += kTXCFourBand[b][n] * std::cos(omega * n);
                im += kTXCFourBand[b][n] * std::sin(omega * n);
            }
            const double e = re * re + im * im;
            total += e;
            // The quarter is widened by pi / 16 on each side for the filter's slopes, so band 1
            // counts from 3 pi / 16 to 9 pi / 16.
            if (omega >= b * pi / 4 - pi / 16 && omega <= (b + 1) * pi / 4 + pi / 16)
                inside += e;
        }
        EXPECT_GT(inside / total, 0.95) << "f" << b;
    }
}

}  // namespace
