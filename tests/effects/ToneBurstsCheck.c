/* Finds the bursts of one tone in a recording of SDL's disk audio driver (float32 stereo, 48 kHz):
 * in windows of 50 ms, the tone's share of the left channel's energy (a Goertzel filter at the
 * tone's frequency) marks the window as tone when above a half and the window is not silent. The
 * share is taken over the window's sounding samples: a window the tone starts or stops in, the
 * rest silent, is tone too (else a burst's first partial window counted as another sound). A
 * burst runs from a tone window to the last one that follows with less than 1.5 s between
 * them: on a loaded machine the device plays silence where the mixer fell behind. The clock is the
 * recording's: the device plays in real time.
 *
 *     tone_bursts_check <recording.pcm> <frequency> <bursts> <min length> <max length> <min gap> <max gap> [<from>]
 *
 * Prints each burst's start and length in seconds; exit code 0 when at least the given number of
 * bursts were found after the first, each one's sounded time (its tone windows, not its span, which
 * the device's dropped silence stretches on a loaded machine) but a last one cut by the recording's
 * end between the two lengths, starts spaced between the two gaps, and nothing but the tone
 * sounded; 1 (the reason on stderr) otherwise. The first burst is not measured: it sounds while the program is still busy
 * starting, when the device may play silence for much of it. Given <from> (seconds of the recording, where the caller saw
 * the first tone over), no burst that starts before it is measured: a first frame seconds long can cut the first tone in
 * pieces further apart than a burst's gaps. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#define RATE 48000
#define WINDOW (RATE / 20)

int main(int argc, char** argv)
{
    if (argc < 8 || argc > 10)
    {
        fprintf(stderr, "usage: tone_bursts_check <recording.pcm> <frequency> <bursts> <min length> <max length> "
                        "<min gap> <max gap> [<from> [<clock>]]\n");
        return 2;
    }
    FILE* file = fopen(argv[1], "rb");
    if (!file)
    {
        fprintf(stderr, "tone_bursts_check: %s cannot be read\n", argv[1]);
        return 1;
    }
    const double frequency = atof(argv[2]);
    const int wanted = atoi(argv[3]);
    const double minLength = atof(argv[4]), maxLength = atof(argv[5]);
    const double minGap = atof(argv[6]), maxGap = atof(argv[7]);
    const double from = argc >= 9 ? atof(argv[8]) : -1.0;
    /* The clock: lines "<recording seconds> <game seconds>" taken while it recorded. With it the
       gaps are judged in game time, which a loaded machine runs slower than the recording's. */
    static double clockAt[65536], clockGame[65536];
    int clockCount = 0;
    if (argc == 10)
    {
        FILE* clock = fopen(argv[9], "r");
        if (!clock)
        {
            fprintf(stderr, "tone_bursts_check: %s cannot be read\n", argv[9]);
            return 1;
        }
        while (clockCount < 65536 && fscanf(clock, "%lf %lf", &clockAt[clockCount], &clockGame[clockCount]) == 2)
            if (clockCount == 0 || clockAt[clockCount] >= clockAt[clockCount - 1])
                ++clockCount;
        fclose(clock);
        if (clockCount < 2)
        {
            fprintf(stderr, "tone_bursts_check: %s holds fewer than two times\n", argv[9]);
            return 1;
        }
    }
    const double coefficient = 2.0 * cos(2.0 * M_PI * frequency / RATE);

    double starts[256], lengths[256], sounded[256];
    int bursts = 0, other = 0;
    static double others[4096];
    double lastTone = -1.0;
    long windows = 0;
    float frame[2];
    double s1 = 0.0, s2 = 0.0, energy = 0.0;
    int filled = 0, sounding = 0;
    while (fread(frame, sizeof(float), 2, file) == 2)
    {
        const double x = frame[0];
        const double s0 = x + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
        energy += x * x;
        sounding += fabs(x) > 1e-4;
        if (++filled < WINDOW)
            continue;
        const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
        /* A pure tone's Goertzel power over N samples is about N/2 times its energy. */
        const int loud = energy > 1e-3;
        const int tone = loud && power > 0.5 * (sounding / 2.0) * energy;
        const double now = (double)windows * WINDOW / RATE;
        if (loud && !tone && other < 4096)
            others[other++] = now;
        if (tone)
        {
            const int joins = bursts > 0 && now - (starts[bursts - 1] + lengths[bursts - 1]) < 1.5;
            if (!joins && bursts < 256)
            {
                starts[bursts] = now;
                lengths[bursts] = sounded[bursts] = 0.0;
                ++bursts;
            }
            lengths[bursts - 1] = now + (double)WINDOW / RATE - starts[bursts - 1];
            sounded[bursts - 1] += (double)WINDOW / RATE;
            lastTone = now;
        }
        ++windows;
        filled = sounding = 0;
        s1 = s2 = energy = 0.0;
    }
    fclose(file);
    const double end = (double)windows * WINDOW / RATE;
    /* Each start on the game's clock (the recording's own without a clock file). */
    double at[256];
    for (int i = 0; i < bursts; ++i)
    {
        at[i] = starts[i];
        if (clockCount >= 2)
        {
            int k = 0;
            while (k + 2 < clockCount && clockAt[k + 1] <= starts[i])
                ++k;
            const double span = clockAt[k + 1] - clockAt[k];
            double f = span > 0.0 ? (starts[i] - clockAt[k]) / span : 0.0;
            f = f < 0.0 ? 0.0 : (f > 1.0 ? 1.0 : f);
            at[i] = clockGame[k] + f * (clockGame[k + 1] - clockGame[k]);
            printf("burst at %.2f s (game %.2f s), %.2f s long, %.2f s sounded\n", starts[i], at[i], lengths[i],
                   sounded[i]);
        }
        else
            printf("burst at %.2f s, %.2f s long, %.2f s sounded\n", starts[i], lengths[i], sounded[i]);
    }
    int first = 1;
    while (first < bursts && starts[first] < from)
        ++first;
    if (bursts - first < wanted)
    {
        fprintf(stderr, "tone_bursts_check: %d bursts of %.0f Hz after the first, %d wanted\n", bursts - first,
                frequency, wanted);
        return 1;
    }
    for (int i = first; i < bursts; ++i)
    {
        const int cut = i == bursts - 1 && end - lastTone < 1.5;
        if (!cut && (sounded[i] < minLength || sounded[i] > maxLength))
        {
            fprintf(stderr, "tone_bursts_check: burst %d sounds %.2f s\n", i + 1, sounded[i]);
            return 1;
        }
        if (i > first && (at[i] - at[i - 1] < minGap || at[i] - at[i - 1] > maxGap))
        {
            fprintf(stderr, "tone_bursts_check: bursts %d and %d start %.2f s apart%s\n", i, i + 1, at[i] - at[i - 1],
                    clockCount >= 2 ? " in game time" : "");
            return 1;
        }
    }
    /* Windows inside a burst may hold part tone, part dropped silence; outside, nothing may sound. */
    for (int i = 0; i < other; ++i)
    {
        int inside = 0;
        for (int b = 0; b < bursts && !inside; ++b)
            inside = others[i] > starts[b] - 0.1 && others[i] < starts[b] + lengths[b] + 0.1;
        if (!inside)
        {
            fprintf(stderr, "tone_bursts_check: something else sounded at %.2f s\n", others[i]);
            return 1;
        }
    }
    return 0;
}
