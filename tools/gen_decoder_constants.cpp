// Generator of the audio decoder's synthesis constants: the second long
// window, the short window, the two-band filter pairs, the four-band filter
// set and the boundary rows of every filter.
//
//   gen_decoder_constants OUTDIR     writes OUTDIR/DecoderConstants.h and .cpp
//   gen_decoder_constants --design   searches the four-band lattice again and
//                                    prints its parameters (kLattice below)
//
// Everything is computed in double precision with plain, deterministic
// arithmetic, so the output is the same on every run. The build target
// regenerate runs it over adventure/common/decoder/generated; the test
// decoder_generated_sources fails when the committed files differ from its
// output.
//
// How each table is made:
// - Windows: w[n] = sin(theta[n]) with theta[n] + theta[N-1-n] = pi/2, so
//   w[n]^2 + w[N-1-n]^2 = 1 exactly in real arithmetic. g(n) = ln tan theta[n]
//   is odd about the middle and is interpolated, monotone (Fritsch-Carlson),
//   through the sample values the window must show.
// - Two-band lowpass filters of 10 and 20 taps: orthonormal filters with 5 and
//   10 vanishing moments from the spectral factorisation of the maximally flat
//   half-band polynomial; the choice of roots is the one whose filter agrees
//   with the reference values below. The 40-tap lowpass is kept as listed (its
//   shifts are orthogonal only to about 1e-6).
// - Four-band set: a paraunitary polyphase matrix E(z) = U0 prod (I - u u' +
//   z^-1 u u') of twenty rank-one factors, which makes the 84-tap filters
//   orthonormal under shifts by 4 by construction; U0 sends DC to f0 and the
//   Nyquist frequency to f3. The vectors u were searched (--design) to
//   minimise the stop-band energy of each filter.
// - Boundary rows: at each edge of a stage the space orthogonal to all whole
//   (interior) rows is found; the rows given to each child are the
//   orthonormal vectors of that space closest to the child's cut-off filter
//   copies, so every stage is an orthonormal transform for every length.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Vec = std::vector<double>;
using Mat = std::vector<Vec>;  // row-major, rows of equal length

const double kPi = 3.14159265358979323846;

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "gen_decoder_constants: %s\n", what);
    std::exit(1);
}

// ---------------------------------------------------------------- linear algebra

// Cyclic Jacobi eigen-decomposition of a symmetric matrix: values ascending,
// vectors[k] is the unit eigenvector of values[k].
void SymmetricEigen(Mat a, Vec& values, Mat& vectors)
{
    const size_t n = a.size();
    Mat v(n, Vec(n, 0.0));
    for (size_t i = 0; i < n; ++i)
        v[i][i] = 1.0;
    for (int sweep = 0; sweep < 100; ++sweep) {
        double off = 0.0;
        for (size_t p = 0; p < n; ++p)
            for (size_t q = p + 1; q < n; ++q)
                off += a[p][q] * a[p][q];
        if (off < 1e-30)
            break;
        for (size_t p = 0; p < n; ++p)
            for (size_t q = p + 1; q < n; ++q) {
                if (std::fabs(a[p][q]) < 1e-300)
                    continue;
                const double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
                const double t = (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                const double c = 1.0 / std::sqrt(t * t + 1.0);
                const double s = t * c;
                for (size_t k = 0; k < n; ++k) {
                    const double akp = a[k][p], akq = a[k][q];
                    a[k][p] = c * akp - s * akq;
                    a[k][q] = s * akp + c * akq;
                }
                for (size_t k = 0; k < n; ++k) {
                    const double apk = a[p][k], aqk = a[q][k];
                    a[p][k] = c * apk - s * aqk;
                    a[q][k] = s * apk + c * aqk;
                }
                for (size_t k = 0; k < n; ++k) {
                    const double vkp = v[k][p], vkq = v[k][q];
                    v[k][p] = c * vkp - s * vkq;
                    v[k][q] = s * vkp + c * vkq;
                }
            }
    }
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t x, size_t y) { return a[x][x] < a[y][y]; });
    values.assign(n, 0.0);
    vectors.assign(n, Vec(n, 0.0));
    for (size_t k = 0; k < n; ++k) {
        values[k] = a[order[k]][order[k]];
        for (size_t i = 0; i < n; ++i)
            vectors[k][i] = v[i][order[k]];
        // Fix the sign: the largest component is positive.
        size_t big = 0;
        for (size_t i = 1; i < n; ++i)
            if (std::fabs(vectors[k][i]) > std::fabs(vectors[k][big]) + 1e-12)
                big = i;
        if (vectors[k][big] < 0)
            for (double& x : vectors[k])
                x = -x;
    }
}

double Dot(const Vec& x, const Vec& y)
{
    double s = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
        s += x[i] * y[i];
    return s;
}

// ---------------------------------------------------------------- windows

// Monotone cubic through (xs, ys), evaluated at x.
struct MonotoneCubic {
    Vec xs, ys, ds;
    MonotoneCubic(Vec x, Vec y) : xs(std::move(x)), ys(std::move(y))
    {
        const size_t n = xs.size();
        Vec slope(n - 1);
        for (size_t i = 0; i + 1 < n; ++i)
            slope[i] = (ys[i + 1] - ys[i]) / (xs[i + 1] - xs[i]);
        ds.assign(n, 0.0);
        ds[0] = slope[0];
        ds[n - 1] = slope[n - 2];
        for (size_t i = 1; i + 1 < n; ++i) {
            if (slope[i - 1] * slope[i] <= 0) {
                ds[i] = 0;
                continue;
            }
            const double h0 = xs[i] - xs[i - 1], h1 = xs[i + 1] - xs[i];
            const double w1 = 2 * h1 + h0, w2 = h1 + 2 * h0;
            ds[i] = (w1 + w2) / (w1 / slope[i - 1] + w2 / slope[i]);
        }
    }
    double operator()(double x) const
    {
        size_t i = 0;
        while (i + 2 < xs.size() && x > xs[i + 1])
            ++i;
        const double h = xs[i + 1] - xs[i];
        const double t = (x - xs[i]) / h;
        const double t2 = t * t, t3 = t2 * t;
        return (2 * t3 - 3 * t2 + 1) * ys[i] + (t3 - 2 * t2 + t) * h * ds[i] + (-2 * t3 + 3 * t2) * ys[i + 1] +
               (t3 - t2) * h * ds[i + 1];
    }
};

struct Sample {
    int n;
    double value;
    double tolerance;  // half a unit of the last printed digit
};

// ln tan(asin s)
double LogTan(double s)
{
    return std::log(s / std::sqrt(1.0 - s * s));
}

// A power-complementary window of length n through the knots (positions in
// the lower half, window values there).
Vec MakeWindow(int n, const std::vector<std::pair<double, double>>& knots, const std::vector<Sample>& check,
               const char* name)
{
    Vec xs, ys;
    const double middle = (n - 1) / 2.0;
    for (const auto& k : knots) {
        xs.push_back(k.first);
        ys.push_back(LogTan(k.second));
    }
    xs.push_back(middle);
    ys.push_back(0.0);
    for (size_t i = knots.size(); i-- > 0;) {
        xs.push_back(n - 1 - knots[i].first);
        ys.push_back(-LogTan(knots[i].second));
    }
    MonotoneCubic g(xs, ys);
    Vec w(n);
    for (int i = 0; i < n; ++i) {
        if (i < middle) {
            const double e = std::exp(g(i));
            w[i] = e / std::sqrt(1.0 + e * e);
        } else {
            const double e = std::exp(g(n - 1 - i));
            w[i] = 1.0 / std::sqrt(1.0 + e * e);
        }
    }
    for (const Sample& s : check)
        if (std::fabs(w[s.n] - s.value) > s.tolerance) {
            std::fprintf(stderr, "%s[%d] = %.9g, wanted %.9g\n", name, s.n, w[s.n], s.value);
            Fail("window misses a sample value");
        }
    for (int i = 0; i < n; ++i) {
        if (std::fabs(w[i] * w[i] + w[n - 1 - i] * w[n - 1 - i] - 1.0) > 1e-15)
            Fail("window not power complementary");
        if (i > 0 && w[i] < w[i - 1])
            Fail("window not rising");
    }
    return w;
}

Vec SecondLongWindow()
{
    // w[1023 - n] = sqrt(1 - w[n]^2) turns the upper samples into lower knots.
    auto lower = [](double upper) { return std::sqrt(1.0 - upper * upper); };
    const std::vector<std::pair<double, double>> knots = {
        {0, 1.3e-8}, {64, 0.0078}, {127, lower(0.9986)}, {128, 0.0547}, {255, lower(0.9591)}, {256, 0.2851},
        {383, lower(0.8485)}, {384, 0.5307}, {511, lower(0.7077)}};
    const std::vector<Sample> check = {
        {0, 1.3e-8, 5e-10}, {64, 0.0078, 5e-5}, {128, 0.0547, 5e-5}, {256, 0.2851, 5e-5},
        {384, 0.5307, 5e-5}, {512, 0.7077, 5e-5}, {640, 0.8485, 5e-5}, {768, 0.9591, 5e-5},
        {896, 0.9986, 5e-5}, {960, 0.99997, 5e-6}, {1023, 1.0, 5e-2}};
    return MakeWindow(1024, knots, check, "long window");
}

Vec ShortWindow()
{
    auto lower = [](double upper) { return std::sqrt(1.0 - upper * upper); };
    std::vector<std::pair<double, double>> knots;
    for (int n = 0; n <= 9; ++n)
        knots.push_back({n, 1.3e-12});
    const std::vector<std::pair<double, double>> rest = {
        {16, 2.1e-9}, {24, 3.1e-6}, {32, 3.7e-4}, {39, lower(0.99998)}, {40, 0.0097}, {47, lower(0.9975)},
        {48, 0.0880}, {55, lower(0.9518)}, {56, 0.3507}, {60, 0.5427}, {63, lower(0.7285)}};
    knots.insert(knots.end(), rest.begin(), rest.end());
    std::vector<Sample> check = {
        {16, 2.1e-9, 5e-11}, {24, 3.1e-6, 5e-8}, {32, 3.7e-4, 5e-6}, {40, 0.0097, 5e-5}, {48, 0.0880, 5e-5},
        {56, 0.3507, 5e-5}, {60, 0.5427, 5e-5}, {64, 0.7285, 5e-5}, {72, 0.9518, 5e-5}, {80, 0.9975, 5e-5},
        {88, 0.99998, 5e-6}};
    for (int n = 0; n <= 9; ++n)
        check.push_back({n, 1.3e-12, 5e-14});
    for (int n = 96; n < 128; ++n)
        check.push_back({n, 1.0, 5e-7});
    return MakeWindow(128, knots, check, "short window");
}

// ---------------------------------------------------------------- two-band filters

using Complex = std::complex<long double>;

// Roots of the polynomial sum c[k] y^k (c[degree] != 0), Durand-Kerner.
std::vector<Complex> PolynomialRoots(const std::vector<long double>& c)
{
    const int degree = static_cast<int>(c.size()) - 1;
    std::vector<Complex> z(degree);
    for (int i = 0; i < degree; ++i)
        z[i] = std::pow(Complex(0.4L, 0.9L), i);
    auto eval = [&](Complex y) {
        Complex s = 0;
        for (int k = degree; k >= 0; --k)
            s = s * y + c[k];
        return s / c[degree];
    };
    for (int iteration = 0; iteration < 2000; ++iteration) {
        long double change = 0;
        for (int i = 0; i < degree; ++i) {
            Complex d = 1;
            for (int j = 0; j < degree; ++j)
                if (j != i)
                    d *= z[i] - z[j];
            const Complex step = eval(z[i]) / d;
            z[i] -= step;
            change = std::max(change, std::abs(step));
        }
        if (change < 1e-30L)
            break;
    }
    return z;
}

// The orthonormal lowpass filter of 2p taps with p vanishing moments whose
// root choice (and direction) best matches the reference taps.
Vec DaubechiesFilter(int p, const Vec& reference)
{
    std::vector<long double> poly(p);
    for (int k = 0; k < p; ++k) {
        long double binomial = 1;  // C(p - 1 + k, k)
        for (int j = 1; j <= k; ++j)
            binomial = binomial * (p - 1 + j) / j;
        poly[k] = binomial;
    }
    std::vector<Complex> yRoots = PolynomialRoots(poly);
    // One z root inside the unit circle per y root: y = (2 - z - 1/z) / 4.
    std::vector<Complex> inside;
    for (Complex y : yRoots) {
        const Complex b = 1.0L - 2.0L * y;
        Complex z = b + std::sqrt(b * b - 1.0L);
        if (std::abs(z) > 1)
            z = 1.0L / z;
        inside.push_back(z);
    }
    // Choices are made per real root or per conjugate pair (upper one decides).
    std::vector<int> choosers;
    for (size_t i = 0; i < inside.size(); ++i)
        if (std::fabs(static_cast<double>(inside[i].imag())) < 1e-12 || inside[i].imag() > 0)
            choosers.push_back(static_cast<int>(i));
    const int taps = 2 * p;
    Vec best;
    double bestError = 1e300;
    for (int mask = 0; mask < (1 << choosers.size()); ++mask) {
        std::vector<Complex> roots(p, Complex(-1.0L, 0.0L));
        for (size_t ci = 0; ci < choosers.size(); ++ci) {
            Complex z = inside[choosers[ci]];
            if (mask & (1 << ci))
                z = 1.0L / z;
            roots.push_back(z);
            if (std::fabs(static_cast<double>(z.imag())) >= 1e-12)
                roots.push_back(std::conj(z));
        }
        if (static_cast<int>(roots.size()) != taps - 1)
            Fail("unexpected root count");
        std::vector<Complex> h(1, 1.0L);
        for (Complex r : roots) {
            std::vector<Complex> next(h.size() + 1, 0.0L);
            for (size_t k = 0; k < h.size(); ++k) {
                next[k] += h[k];
                next[k + 1] -= r * h[k];
            }
            h = next;
        }
        long double sum = 0;
        for (Complex x : h)
            sum += x.real();
        Vec f(taps);
        for (int k = 0; k < taps; ++k)
            f[k] = static_cast<double>(h[k].real() * std::sqrt(2.0L) / sum);
        for (int direction = 0; direction < 2; ++direction) {
            Vec g = f;
            if (direction)
                std::reverse(g.begin(), g.end());
            double error = 0;
            for (int k = 0; k < taps; ++k)
                error = std::max(error, std::fabs(g[k] - reference[k]));
            if (error < bestError) {
                bestError = error;
                best = g;
            }
        }
    }
    if (bestError > 1e-8)
        Fail("no root choice matches the reference filter");
    return best;
}

Vec HighpassOf(const Vec& lp)
{
    const size_t t = lp.size();
    Vec hp(t);
    for (size_t n = 0; n < t; ++n)
        hp[n] = ((n + 1) % 2 ? -1.0 : 1.0) * lp[t - 1 - n];
    return hp;
}

const Vec kReference10 = {0.0033357253, -0.012580752, -0.0062414902, 0.077571494, -0.03224487,
                          -0.24229489,  0.13842815,  0.72430853,    0.60382927, 0.1601024};
const Vec kReference20 = {-0.0014416961, -0.00056214974, 0.020948911,   0.025363335,  -0.10427845,
                          -0.2318503,    0.06892613,     0.63810513,    0.6843251,    0.20162185,
                          -0.033582,     0.07313663,     0.08143964,    -0.0063137698, -0.012688661,
                          0.0089685127,  0.0035534843,   -0.0016078273, -9.5677464e-05, 0.0002453756};
const Vec kLowpass40 = {
    -1.7445457e-06, -1.814441e-06,  3.8676008e-05,  4.5716169e-05,  -0.00041789492, -0.00062315149,
    0.0027052457,   0.0053753308,   -0.010572396,   -0.030726394,   0.01871785,     0.11585315,
    0.03958068,     -0.25000242,    -0.29886274,    0.18287176,     0.65781885,     0.548686,
    0.17696839,     0.08330372,     0.14234582,     0.064187778,    -0.03396015,    -0.013302871,
    0.020618859,    0.0018984093,   -0.010561246,   -0.00010918036, 0.0035190253,   -0.00057674024,
    -0.0010263441,  0.00030131618,  0.00022613687,  -8.9637969e-05, -3.2248444e-05, 1.882641e-05,
    2.9119687e-06,  -2.3940844e-06, -1.3944369e-07, 1.3407205e-07};

// ---------------------------------------------------------------- four-band set

constexpr int kFactors = 20;
constexpr int kFourTaps = 84;

struct LatticeDesign {
    double angle;               // rotation of the two middle rows of U0
    double u[kFactors][4];      // directions of the rank-one factors (any length)
};

// Found by --design (see Design below); reproduced here so that the tables do
// not depend on a search.
#include "gen_decoder_constants_lattice.inc"

Mat FourBandFromLattice(const LatticeDesign& d)
{
    // E has kFactors + 1 matrix coefficients of z^-l.
    std::vector<Mat> e(kFactors + 1, Mat(4, Vec(4, 0.0)));
    const double h = 0.5, r = 1.0 / std::sqrt(2.0);
    const double ca = std::cos(d.angle), sa = std::sin(d.angle);
    const double a[4] = {r, 0, -r, 0}, b[4] = {0, r, 0, -r};
    for (int p = 0; p < 4; ++p) {
        e[0][0][p] = h;
        e[0][1][p] = ca * a[p] + sa * b[p];
        e[0][2][p] = -sa * a[p] + ca * b[p];
        e[0][3][p] = (p % 2 ? h : -h);
    }
    int degree = 0;
    for (int f = 0; f < kFactors; ++f) {
        double u[4];
        double norm = 0;
        for (int i = 0; i < 4; ++i)
            norm += d.u[f][i] * d.u[f][i];
        norm = std::sqrt(norm);
        for (int i = 0; i < 4; ++i)
            u[i] = d.u[f][i] / norm;
        // E <- E (I - u u') + z^-1 E u u'
        std::vector<Mat> next(kFactors + 1, Mat(4, Vec(4, 0.0)));
        for (int l = 0; l <= degree; ++l)
            for (int k = 0; k < 4; ++k) {
                double eu = 0;
                for (int i = 0; i < 4; ++i)
                    eu += e[l][k][i] * u[i];
                for (int p = 0; p < 4; ++p) {
                    next[l][k][p] += e[l][k][p] - eu * u[p];
                    next[l + 1][k][p] += eu * u[p];
                }
            }
        e = next;
        ++degree;
    }
    Mat filters(4, Vec(kFourTaps, 0.0));
    for (int l = 0; l <= kFactors; ++l)
        for (int k = 0; k < 4; ++k)
            for (int p = 0; p < 4; ++p)
                filters[k][4 * l + p] = e[l][k][p];
    return filters;
}

// Energy of each filter outside its quarter band (widened by a margin).
double StopbandCost(const Mat& filters)
{
    const int grid = 128;
    double cost = 0;
    for (int j = 0; j < grid; ++j) {
        const double omega = kPi * (j + 0.5) / grid;
        for (int k = 0; k < 4; ++k) {
            const double lo = k * kPi / 4 - kPi / 24, hi = (k + 1) * kPi / 4 + kPi / 24;
            if (omega >= lo && omega <= hi)
                continue;
            double re = 0, im = 0;
            for (int n = 0; n < kFourTaps; ++n) {
                re += filters[k][n] * std::cos(omega * n);
                im -= filters[k][n] * std::sin(omega * n);
            }
            cost += re * re + im * im;
        }
    }
    return cost / grid;
}

void Design()
{
    LatticeDesign d{};
    uint32_t seed = 12345;
    auto random = [&]() {
        seed = seed * 1103515245u + 12345u;
        return ((seed >> 8) & 0xFFFF) / 65536.0 - 0.5;
    };
    for (int f = 0; f < kFactors; ++f)
        for (int i = 0; i < 4; ++i)
            d.u[f][i] = random();
    d.angle = 0.0;
    const int count = 1 + kFactors * 4;
    auto get = [&](int i) -> double& { return i == 0 ? d.angle : d.u[(i - 1) / 4][(i - 1) % 4]; };
    double cost = StopbandCost(FourBandFromLattice(d));
    double step = 0.05;
    for (int iteration = 0; iteration < 4000 && step > 1e-9; ++iteration) {
        Vec gradient(count);
        for (int i = 0; i < count; ++i) {
            const double keep = get(i);
            get(i) = keep + 1e-6;
            const double up = StopbandCost(FourBandFromLattice(d));
            get(i) = keep - 1e-6;
            const double down = StopbandCost(FourBandFromLattice(d));
            get(i) = keep;
            gradient[i] = (up - down) / 2e-6;
        }
        double gnorm = std::sqrt(Dot(gradient, gradient));
        if (gnorm == 0)
            break;
        for (;;) {
            Vec keep(count);
            for (int i = 0; i < count; ++i) {
                keep[i] = get(i);
                get(i) -= step * gradient[i] / gnorm;
            }
            const double next = StopbandCost(FourBandFromLattice(d));
            if (next < cost) {
                cost = next;
                step *= 1.2;
                break;
            }
            for (int i = 0; i < count; ++i)
                get(i) = keep[i];
            step *= 0.5;
            if (step < 1e-9)
                break;
        }
        if (iteration % 100 == 0)
            std::fprintf(stderr, "iteration %d cost %.6g step %.3g\n", iteration, cost, step);
    }
    std::printf("// Stop-band energy %.6g\nconst LatticeDesign kLattice = {\n    %.17g,\n    {\n", cost, d.angle);
    for (int f = 0; f < kFactors; ++f) {
        double norm = 0;
        for (int i = 0; i < 4; ++i)
            norm += d.u[f][i] * d.u[f][i];
        norm = std::sqrt(norm);
        std::printf("        {%.17g, %.17g, %.17g, %.17g},\n", d.u[f][0] / norm, d.u[f][1] / norm,
                    d.u[f][2] / norm, d.u[f][3] / norm);
    }
    std::printf("    }};\n");
}

// ---------------------------------------------------------------- boundary rows

struct FilterSet {
    std::string name;
    int a;            // children per node
    int taps;
    Mat filters;      // a filters of `taps` values
    std::vector<int> c1, c2;
    Mat rows[4][2];   // per child: B1 (c1 rows), B2 (c2 rows)
};

// The row that input of offset o (in samples) puts into the stage output:
// value h[T - 1 - q] at position o + q.
Vec PlacedRow(const Vec& h, int offset, int length)
{
    Vec r(length, 0.0);
    const int t = static_cast<int>(h.size());
    for (int q = 0; q < t; ++q) {
        const int position = offset + q;
        if (position >= 0 && position < length)
            r[position] = h[t - 1 - q];
    }
    return r;
}

// Orthonormal basis (rows) of the vectors on [0, T) orthogonal to `rows`,
// of the given dimension (the smallest eigenvalues of the Gram matrix).
Mat Complement(const Mat& rows, int taps, int dimension, double& worst)
{
    Mat gram(taps, Vec(taps, 0.0));
    for (const Vec& r : rows)
        for (int i = 0; i < taps; ++i)
            for (int j = 0; j < taps; ++j)
                gram[i][j] += r[i] * r[j];
    Vec values;
    Mat vectors;
    SymmetricEigen(gram, values, vectors);
    worst = values[dimension - 1];
    if (values[dimension] < 1e-3)
        Fail("edge space larger than the boundary counts");
    if (worst > 1e-10)
        Fail("edge space smaller than the boundary counts");
    return Mat(vectors.begin(), vectors.begin() + dimension);
}

// Splits the orthonormal space `basis` among the children: child j gets c[j]
// orthonormal vectors closest (Loewdin) to its candidates.
void AssignRows(const Mat& basis, const std::vector<Mat>& candidates, std::vector<Mat>& out)
{
    const int taps = static_cast<int>(basis[0].size());
    Mat space = basis;
    out.assign(candidates.size(), Mat());
    for (size_t j = 0; j < candidates.size(); ++j) {
        const Mat& cand = candidates[j];
        const size_t count = cand.size();
        if (count == 0)
            continue;
        const size_t d = space.size();
        // Coordinates of the candidates in the remaining space.
        Mat p(count, Vec(d));
        for (size_t i = 0; i < count; ++i)
            for (size_t k = 0; k < d; ++k)
                p[i][k] = Dot(cand[i], space[k]);
        Mat gram(count, Vec(count));
        for (size_t i = 0; i < count; ++i)
            for (size_t k = 0; k < count; ++k)
                gram[i][k] = Dot(p[i], p[k]);
        Vec values;
        Mat vectors;
        SymmetricEigen(gram, values, vectors);
        if (values[0] < 1e-10)
            Fail("boundary candidates are dependent");
        // Y = (P P')^(-1/2) P, in coordinates.
        Mat inverseRoot(count, Vec(count, 0.0));
        for (size_t e = 0; e < count; ++e)
            for (size_t i = 0; i < count; ++i)
                for (size_t k = 0; k < count; ++k)
                    inverseRoot[i][k] += vectors[e][i] * vectors[e][k] / std::sqrt(values[e]);
        Mat y(count, Vec(d, 0.0));
        for (size_t i = 0; i < count; ++i)
            for (size_t k = 0; k < count; ++k)
                for (size_t c = 0; c < d; ++c)
                    y[i][c] += inverseRoot[i][k] * p[k][c];
        out[j].assign(count, Vec(taps, 0.0));
        for (size_t i = 0; i < count; ++i)
            for (size_t c = 0; c < d; ++c)
                for (int t = 0; t < taps; ++t)
                    out[j][i][t] += y[i][c] * space[c][t];
        // What is left: eigenvectors of I - Y'Y with eigenvalue 1.
        Mat projector(d, Vec(d, 0.0));
        for (size_t r = 0; r < d; ++r) {
            projector[r][r] = 1.0;
            for (size_t i = 0; i < count; ++i)
                for (size_t c = 0; c < d; ++c)
                    projector[r][c] -= y[i][r] * y[i][c];
        }
        SymmetricEigen(projector, values, vectors);
        Mat next;
        for (size_t e = count; e < d; ++e) {
            Vec v(taps, 0.0);
            for (size_t c = 0; c < d; ++c)
                for (int t = 0; t < taps; ++t)
                    v[t] += vectors[e][c] * space[c][t];
            next.push_back(v);
        }
        space = next;
    }
    if (!space.empty())
        Fail("boundary space not used up");
}

void MakeBoundaryRows(FilterSet& set)
{
    const int t = set.taps, a = set.a;
    int left = 0, right = 0;
    for (int j = 0; j < a; ++j) {
        left += set.c1[j];
        right += set.c2[j];
        if (set.c1[j] + set.c2[j] != t / a - 1)
            Fail("boundary pair does not add up");
    }
    // Left edge: positions 0..T-1 of the stage; whole rows start at 0, a, ...
    Mat interior;
    for (int o = 0; o < t; o += a)
        for (int j = 0; j < a; ++j)
            interior.push_back(PlacedRow(set.filters[j], o, t));
    double worstLeft = 0, worstRight = 0;
    const Mat leftSpace = Complement(interior, t, left, worstLeft);
    std::vector<Mat> candidates(a);
    for (int j = 0; j < a; ++j)
        for (int i = 0; i < set.c1[j]; ++i)
            candidates[j].push_back(PlacedRow(set.filters[j], a * (i - set.c1[j]), t));
    std::vector<Mat> rows;
    AssignRows(leftSpace, candidates, rows);
    for (int j = 0; j < a; ++j)
        set.rows[j][0] = rows[j];
    // Right edge: positions L-T..L-1 as 0..T-1; whole rows end at T-1, T-1-a, ...
    interior.clear();
    for (int o = 0; o > -t; o -= a)
        for (int j = 0; j < a; ++j)
            interior.push_back(PlacedRow(set.filters[j], o, t));
    const Mat rightSpace = Complement(interior, t, right, worstRight);
    for (int j = 0; j < a; ++j) {
        candidates[j].clear();
        for (int k = 0; k < set.c2[j]; ++k)
            candidates[j].push_back(PlacedRow(set.filters[j], a * (k + 1), t));
    }
    AssignRows(rightSpace, candidates, rows);
    for (int j = 0; j < a; ++j)
        set.rows[j][1] = rows[j];
    std::fprintf(stderr, "%s: edge residues %.3g %.3g\n", set.name.c_str(), worstLeft, worstRight);
}

// Largest deviation from orthonormality of the whole stage of length L.
double StageError(const FilterSet& set, int length)
{
    const int t = set.taps, a = set.a;
    const int m = (length - t) / a + 1;
    Mat all;
    for (int j = 0; j < a; ++j) {
        for (const Vec& r : set.rows[j][0]) {
            Vec v(length, 0.0);
            for (int i = 0; i < t; ++i)
                v[i] = r[i];
            all.push_back(v);
        }
        for (int k = 0; k < m; ++k)
            all.push_back(PlacedRow(set.filters[j], a * k, length));
        for (const Vec& r : set.rows[j][1]) {
            Vec v(length, 0.0);
            for (int i = 0; i < t; ++i)
                v[length - t + i] = r[i];
            all.push_back(v);
        }
    }
    if (static_cast<int>(all.size()) != length)
        Fail("stage row count");
    double worst = 0;
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i; j < all.size(); ++j)
            worst = std::max(worst, std::fabs(Dot(all[i], all[j]) - (i == j ? 1.0 : 0.0)));
    return worst;
}

// ---------------------------------------------------------------- output

void PrintArray(FILE* f, const char* type, const char* name, const Vec& v, const char* format)
{
    std::fprintf(f, "const %s %s[%zu] = {", type, name, v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        std::fprintf(f, "%s", i % 4 == 0 ? "\n    " : " ");
        std::fprintf(f, format, v[i]);
        std::fprintf(f, ",");
    }
    std::fprintf(f, "\n};\n\n");
}

void PrintRows(FILE* f, const char* name, const Mat& rows, int taps)
{
    std::fprintf(f, "const double %s[%zu][%d] = {\n", name, rows.size(), taps);
    for (const Vec& r : rows) {
        std::fprintf(f, "    {");
        for (int i = 0; i < taps; ++i)
            std::fprintf(f, "%s%.17g,", i % 4 == 0 ? "\n        " : " ", r[i]);
        std::fprintf(f, "\n    },\n");
    }
    std::fprintf(f, "};\n\n");
}

// The spectra of the four-band filters for the decoder's fast root stage, at
// 1024 points, bins 0 to 512: filter b taken as the sequence whose value at
// (T - 1 - 4 c1 - t) mod 1024 is f_b[t]. The sums run over the taps in order,
// with the cosine and sine of each multiple of 2 pi / 1024; the results are
// rounded to float, real and imaginary part side by side.
Mat FourBandSpectra(const FilterSet& set)
{
    const double pi = 3.14159265358979323846;
    Vec cosines(1024), sines(1024);
    for (int index = 0; index < 1024; ++index) {
        const double a = -2.0 * pi * index / 1024.0;
        cosines[size_t(index)] = std::cos(a);
        sines[size_t(index)] = std::sin(a);
    }
    Mat spectra;
    for (int b = 0; b < 4; ++b) {
        Vec values;
        for (int k = 0; k <= 512; ++k) {
            double re = 0, im = 0;
            for (int tap = 0; tap < set.taps; ++tap) {
                const int position = ((set.taps - 1 - 4 * set.c1[size_t(b)] - tap) % 1024 + 1024) % 1024;
                const size_t index = size_t((position * k) % 1024);
                re += set.filters[size_t(b)][size_t(tap)] * cosines[index];
                im += set.filters[size_t(b)][size_t(tap)] * sines[index];
            }
            values.push_back(static_cast<float>(re));
            values.push_back(static_cast<float>(im));
        }
        spectra.push_back(values);
    }
    return spectra;
}

Vec AsFloats(const Vec& v)
{
    Vec out(v.size());
    for (size_t i = 0; i < v.size(); ++i)
        out[i] = static_cast<float>(v[i]);
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--design") == 0) {
        Design();
        return 0;
    }
    if (argc != 2)
        Fail("usage: gen_decoder_constants OUTDIR | --design");
    const std::string dir = argv[1];

    const Vec longWindow = SecondLongWindow();
    const Vec shortWindow = ShortWindow();

    const Vec lp10 = DaubechiesFilter(5, kReference10);
    const Vec lp20 = DaubechiesFilter(10, kReference20);
    const Vec& lp40 = kLowpass40;

    FilterSet two10{"10-tap pair", 2, 10, {lp10, HighpassOf(lp10)}, {1, 3}, {3, 1}, {}};
    FilterSet two20{"20-tap pair", 2, 20, {lp20, HighpassOf(lp20)}, {5, 4}, {4, 5}, {}};
    FilterSet two40{"40-tap pair", 2, 40, {lp40, HighpassOf(lp40)}, {11, 8}, {8, 11}, {}};
    FilterSet four{"four-band set", 4, kFourTaps, FourBandFromLattice(kLattice), {16, 16, 13, 15}, {4, 4, 7, 5}, {}};
    {
        double sum0 = 0, alt3 = 0;
        for (int n = 0; n < kFourTaps; ++n) {
            sum0 += four.filters[0][n];
            alt3 += (n % 2 ? -1.0 : 1.0) * four.filters[3][n];
        }
        if (std::fabs(sum0 - 2.0) > 1e-12 || std::fabs(alt3 + 2.0) > 1e-12)
            Fail("four-band set misses its DC or Nyquist sum");
        std::fprintf(stderr, "four-band stop-band energy %.6g\n", StopbandCost(four.filters));
    }

    FilterSet* sets[] = {&two10, &two20, &two40, &four};
    for (FilterSet* s : sets)
        MakeBoundaryRows(*s);
    const struct {
        FilterSet* set;
        int length;
        double limit;
    } stages[] = {{&two10, 16, 1e-13},  {&two10, 32, 1e-13},   {&two20, 32, 1e-13},  {&two20, 64, 1e-13},
                  {&two40, 64, 1e-5},   {&two40, 128, 1e-5},   {&two40, 256, 1e-5},  {&two40, 512, 1e-5},
                  {&four, 128, 1e-13},  {&four, 256, 1e-13},   {&four, 512, 1e-13},  {&four, 1024, 1e-13}};
    for (const auto& s : stages) {
        const double e = StageError(*s.set, s.length);
        std::fprintf(stderr, "%s at %d: orthonormal to %.3g\n", s.set->name.c_str(), s.length, e);
        if (e > s.limit)
            Fail("stage not orthonormal");
    }

    FILE* h = std::fopen((dir + "/DecoderConstants.h").c_str(), "w");
    FILE* c = std::fopen((dir + "/DecoderConstants.cpp").c_str(), "w");
    if (h == nullptr || c == nullptr)
        Fail("cannot write the output files");
    const char* banner =
        "// Generated by tools/gen_decoder_constants.cpp; do not edit (the build target\n"
        "// regenerate rewrites it).\n";
    std::fprintf(h, "%s#pragma once\n\n", banner);
    std::fprintf(h,
                 "// Second long window and short window (rising halves, power complementary).\n"
                 "extern const float kTXCSecondLongWindow[1024];\n"
                 "extern const float kTXCShortWindow[128];\n\n"
                 "// Two-band pairs: lowpass and highpass hp[n] = (-1)^(n+1) lp[T-1-n].\n"
                 "extern const double kTXCLowpass10[10];\n"
                 "extern const double kTXCHighpass10[10];\n"
                 "extern const double kTXCLowpass20[20];\n"
                 "extern const double kTXCHighpass20[20];\n"
                 "extern const double kTXCLowpass40[40];\n"
                 "extern const double kTXCHighpass40[40];\n"
                 "// Four-band set f0 to f3.\n"
                 "extern const double kTXCFourBand[4][84];\n\n"
                 "// Boundary rows: the first c1 rows of each table are B1, the rest B2.\n");
    std::fprintf(c, "%s#include \"decoder/generated/DecoderConstants.h\"\n\n", banner);
    PrintArray(c, "float", "kTXCSecondLongWindow", AsFloats(longWindow), "%.9g");
    PrintArray(c, "float", "kTXCShortWindow", AsFloats(shortWindow), "%.9g");
    PrintArray(c, "double", "kTXCLowpass10", two10.filters[0], "%.17g");
    PrintArray(c, "double", "kTXCHighpass10", two10.filters[1], "%.17g");
    PrintArray(c, "double", "kTXCLowpass20", two20.filters[0], "%.17g");
    PrintArray(c, "double", "kTXCHighpass20", two20.filters[1], "%.17g");
    PrintArray(c, "double", "kTXCLowpass40", two40.filters[0], "%.17g");
    PrintArray(c, "double", "kTXCHighpass40", two40.filters[1], "%.17g");
    PrintRows(c, "kTXCFourBand", four.filters, kFourTaps);
    const char* names[4][4] = {{"kTXCBoundaryLowpass10", "kTXCBoundaryHighpass10"},
                               {"kTXCBoundaryLowpass20", "kTXCBoundaryHighpass20"},
                               {"kTXCBoundaryLowpass40", "kTXCBoundaryHighpass40"},
                               {"kTXCBoundaryFourBand0", "kTXCBoundaryFourBand1", "kTXCBoundaryFourBand2",
                                "kTXCBoundaryFourBand3"}};
    for (int s = 0; s < 4; ++s) {
        const FilterSet& set = *sets[s];
        for (int j = 0; j < set.a; ++j) {
            Mat rows = set.rows[j][0];
            rows.insert(rows.end(), set.rows[j][1].begin(), set.rows[j][1].end());
            std::fprintf(h, "extern const double %s[%zu][%d];  // c1 = %d, c2 = %d\n", names[s][j], rows.size(),
                         set.taps, set.c1[j], set.c2[j]);
            PrintRows(c, names[s][j], rows, set.taps);
        }
    }
    std::fprintf(h,
                 "\n// Spectra of f0 to f3 at 1024 points, bins 0 to 512 (real and imaginary part side\n"
                 "// by side): filter b as the sequence whose value at (T - 1 - 4 c1 - t) mod 1024\n"
                 "// is f_b[t].\n"
                 "extern const float kTXCFourBandSpectra[4][1026];\n");
    const Mat spectra = FourBandSpectra(four);
    std::fprintf(c, "const float kTXCFourBandSpectra[4][1026] = {\n");
    for (const Vec& v : spectra) {
        std::fprintf(c, "    {");
        for (size_t i = 0; i < v.size(); ++i)
            std::fprintf(c, "%s%.9g,", i % 4 == 0 ? "\n        " : " ", v[i]);
        std::fprintf(c, "\n    },\n");
    }
    std::fprintf(c, "};\n");
    std::fclose(h);
    std::fclose(c);
    return 0;
}
