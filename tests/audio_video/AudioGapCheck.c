/* Checks a recording of SDL's disk audio driver (float32 stereo, 48 kHz) for drop-outs and clipping:
 * between the first and the last sounding frame from a start time on (up to an end time when one is
 * given), no run of silent frames (both channels exactly 0, what a starved device plays) as long as
 * the given milliseconds, and no sample anywhere past +/-1.0. At least a second sounds in the span
 * (half of it, when it is shorter than two seconds).
 *
 *     audio_gap_check <recording.pcm> <from seconds> <max gap ms> [to seconds]
 *
 * Prints the longest gap, the number of gaps and the peak; exit code 0 when both hold, 1 (the reason
 * on stderr) otherwise. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#define RATE 48000

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 5)
    {
        fprintf(stderr, "usage: audio_gap_check <recording.pcm> <from seconds> <max gap ms> [to seconds]\n");
        return 2;
    }
    FILE* file = fopen(argv[1], "rb");
    if (!file)
    {
        fprintf(stderr, "audio_gap_check: %s cannot be read\n", argv[1]);
        return 1;
    }
    const long from = (long)(atof(argv[2]) * RATE);
    const long limit = (long)(atof(argv[3]) * RATE / 1000.0);
    const long to = argc == 5 ? (long)(atof(argv[4]) * RATE) : -1;
    const long need = to >= 0 && to - from < 2 * RATE ? (to - from) / 2 : RATE;
    long frames = 0, run = 0, longest = 0, gaps = 0, over = 0, sounding = 0;
    double peak = 0.0;
    float frame[2];
    while (fread(frame, sizeof(float), 2, file) == 2)
    {
        for (int c = 0; c < 2; ++c)
        {
            const double v = fabs((double)frame[c]);
            if (v > peak)
                peak = v;
            if (v >= 1.0)
                ++over;
        }
        if (frames++ < from || (to >= 0 && frames > to))
            continue;
        if (frame[0] == 0.0f && frame[1] == 0.0f)
        {
            ++run;
            continue;
        }
        /* A silent run counts once sound has come before it and after it. */
        if (sounding && run >= limit)
            ++gaps;
        if (sounding && run > longest)
            longest = run;
        run = 0;
        ++sounding;
    }
    fclose(file);
    printf("%.1f s recorded, %.1f s sounding; longest gap %.1f ms, %ld gaps of %s ms or more; peak %.3f, %ld samples "
           "at or past full scale\n",
           (double)frames / RATE, (double)sounding / RATE, longest * 1000.0 / RATE, gaps, argv[3], peak, over);
    if (sounding < need || need <= 0)
    {
        fprintf(stderr, "audio_gap_check: less than %.1f s sounds after %s s\n", (double)need / RATE, argv[2]);
        return 1;
    }
    if (gaps > 0)
    {
        fprintf(stderr, "audio_gap_check: %ld drop-outs of %s ms or more, the longest %.1f ms\n", gaps, argv[3],
                longest * 1000.0 / RATE);
        return 1;
    }
    if (over > 0)
    {
        fprintf(stderr, "audio_gap_check: %ld samples at or past full scale (peak %.3f)\n", over, peak);
        return 1;
    }
    return 0;
}
