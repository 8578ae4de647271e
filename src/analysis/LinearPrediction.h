#pragma once
// Linear prediction by Burg's (maximum-entropy) method, single precision.

// Burg's recursion: m prediction coefficients d[0..m-1] of the data x[0..n-1]
// (mean already removed), so that x[i] ~ sum_j d[j] * x[i-1-j]. A stage with
// no data terms, or with all-zero data, gets the coefficient 1. m <= 16,
// n <= 64.
void memcof(const float* x, int n, int m, float* d);

// Extrapolates count values after v[0..n-1] (oldest first): with n < 5 all
// of them are the mean of v; otherwise the last min(n, 64) values, mean
// removed, give min(n-1, 6) Burg coefficients that run on from the newest
// values. out holds count floats.
void predict_next_values(const float* v, int n, int count, float* out);

// predict_next_values for two series of the same length at once, given
// interleaved (v[2i] from the first series, v[2i + 1] from the second).
// Their recursions run side by side in the same vector registers, so the
// pair costs little more than one series. out1 and out2 hold count floats.
void predict_next_values_pair(const float* v, int n, int count, float* out1, float* out2);

constexpr int kMaxPredictionHistory = 64;

// Series predicted side by side by predict_next_values_lanes.
constexpr int kPredictionLanes = 8;

// predict_next_values for kPredictionLanes series of the same length n at
// once, each series in its own vector lane. v holds the last k = min(n, 64)
// values of each, oldest first, as k rows of kPredictionLanes
// (v[i * kPredictionLanes + lane]); out gets count rows laid out alike.
// Every lane runs the very operations of predict_next_values in the same
// order, so each series gets the same bits as it would alone.
void predict_next_values_lanes(const float* v, int n, int count, float* out);
