#pragma once
// The system's pseudo-random generator: the minimal standard generator
// (multiplier 16807, modulus 2^31 - 1) behind a 32-entry Bays-Durham shuffle.
#include <cstdint>

class UURandomGenerator {
public:
    explicit UURandomGenerator(int32_t seed);

    // Seeding: 0 becomes 1; a negative seed s becomes s + 0x7FFFFFFF (1 when
    // that is 0); 0x7FFFFFFF, which is 0 for the modulus, becomes 1 too. Then
    // 8 draws are dropped and 33 fill the last output and the shuffle table.
    void Seed(int32_t s);
    // The next value, 1 .. 2^31 - 2.
    int32_t Next();
    // A value in [a, b] for b >= a.
    int32_t Range(int32_t a, int32_t b);

    int32_t GetSeed() const { return seed_; }

    // One step of the minimal standard generator.
    static int32_t Draw(int32_t state);

private:
    int32_t DrawNext();

    int32_t seed_ = 1;
    int32_t shuffleTable_[32] = {};
    int32_t lastOutput_ = 0;
    int32_t state_ = 1;
};

// The program's generator, seeded by a static initialiser with the time of
// day in seconds.
extern UURandomGenerator UUGlobalRandom;
