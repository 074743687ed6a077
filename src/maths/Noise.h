// Procedural noise: a 3D simplex noise, a seeded integer lattice noise in one and two dimensions
// with neighbour smoothing and cosine interpolation, and ARGB images of several octaves of the 2D
// noise. Lattice hashing wraps in unsigned 32-bit arithmetic.
#pragma once

#include "platform/Types.h"

// The 2D lattice seed (set by the image generators) and the 1D seed (never set: 0).
extern i32 gNoiseSeed2d;
extern i32 gNoiseSeed1d;

// The lattice hash of k mapped to (-1, 1].
f32 LatticeNoise(i32 k);
f32 RawNoise1d(i32 x);
// 0.5 * N(n + 1) + N(n - 1) + N(n) with n = x + the 1D seed: range (-2.5, 2.5].
f32 IntegerNoise(i32 x);
// Cosine-interpolated IntegerNoise, scaled into [0, 1].
f32 SmoothNoise1d(f32 x);
f32 RawNoise2d(i32 x, i32 y);
f32 SmoothedNoise2d(i32 x, i32 y);
f32 InterpolatedNoise2d(f32 x, f32 y);
f32 CosineInterpolate(f32 a, f32 b, f32 t);
f32 SimplexGradient(i32 hash, f32 x, f32 y, f32 z);
// About [-1, 1]; 0 at the origin.
f32 SimplexNoise3d(f32 x, f32 y, f32 z);

// width * height ARGB pixels (rows) of octaves of InterpolatedNoise2d, normalised to the range of
// the sums (including 0) and tinted by the colour scaled to its largest channel. The seed becomes
// the 2D lattice seed. A flat image (every sum 0) is black.
void FillNoiseImage(u32* pixels, f32 persistence, u32 octaves, u32 width, u32 height, f32 red, f32 green, f32 blue,
                    i32 seed, f32 scale);
// As FillNoiseImage without normalisation: channel = (sum + 1) * colour * 127.5, wrapped to a byte.
void FillNoiseImageUnnormalised(u32* pixels, f32 persistence, u32 octaves, u32 width, u32 height, f32 red, f32 green,
                                f32 blue, i32 seed, f32 scale);
