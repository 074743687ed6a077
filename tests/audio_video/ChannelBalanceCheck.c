/* Compares one tone's level in the two channels of a recording of SDL's disk audio driver (float32
 * stereo, 48 kHz): a Goertzel filter at the tone's frequency over each 50 ms window from a start
 * time on, summed over the windows where the tone is present in either channel.
 *
 *     channel_balance_check <recording.pcm> <frequency> <from seconds> <min left over right dB> [<step dB> [<to seconds>]]
 *
 * Prints both levels and their difference; exit code 0 when the tone was heard in at least twenty
 * windows and the left channel is louder than the right by at least the given decibels, 1 (the
 * reason on stderr) otherwise. With a step, the left level of the last twenty windows where the
 * tone sounds must also lie that many decibels (+/- 1) below that of the first twenty (medians:
 * windows the device filled with silence or cut at a loop's seam do not count). With an end time, the
 * recording after it (the program's shutdown) is left out. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

static int Compare(const void* a, const void* b)
{
    const double x = *(const double*)a, y = *(const double*)b;
    return x < y ? -1 : x > y;
}

/* The median of count values (sorted in place). */
static double Median(double* values, long count)
{
    qsort(values, (size_t)count, sizeof(double), Compare);
    return values[count / 2];
}

#define RATE 48000
#define WINDOW (RATE / 20)

int main(int argc, char** argv)
{
    if (argc < 5 || argc > 7)
    {
        fprintf(stderr, "usage: channel_balance_check <recording.pcm> <frequency> <from seconds> <min dB> [<step dB> [<to seconds>]]\n");
        return 2;
    }
    FILE* file = fopen(argv[1], "rb");
    if (!file)
    {
        fprintf(stderr, "channel_balance_check: %s cannot be read\n", argv[1]);
        return 1;
    }
    const double frequency = atof(argv[2]);
    const long from = (long)(atof(argv[3]) * RATE);
    const double wanted = atof(argv[4]);
    const long to = argc == 7 ? (long)(atof(argv[6]) * RATE) : -1;
    const double coefficient = 2.0 * cos(2.0 * M_PI * frequency / RATE);
    double s1[2] = {0.0, 0.0}, s2[2] = {0.0, 0.0}, total[2] = {0.0, 0.0};
    long frames = 0, heard = 0, capacity = 0;
    double* left = NULL;
    int filled = 0;
    float frame[2];
    while (fread(frame, sizeof(float), 2, file) == 2)
    {
        if (to >= 0 && frames >= to)
            break;
        if (frames++ < from)
            continue;
        for (int c = 0; c < 2; ++c)
        {
            const double s0 = frame[c] + coefficient * s1[c] - s2[c];
            s2[c] = s1[c];
            s1[c] = s0;
        }
        if (++filled < WINDOW)
            continue;
        double power[2];
        for (int c = 0; c < 2; ++c)
        {
            power[c] = s1[c] * s1[c] + s2[c] * s2[c] - coefficient * s1[c] * s2[c];
            s1[c] = s2[c] = 0.0;
        }
        filled = 0;
        /* A full-scale tone gives about (N/2)^2 / 4; a thousandth of its amplitude counts. */
        const double floor = 1e-6 * (WINDOW / 2.0) * (WINDOW / 2.0) / 4.0;
        if (power[0] < floor && power[1] < floor)
            continue;
        if (heard == capacity)
        {
            capacity = capacity ? capacity * 2 : 256;
            double* grown = realloc(left, (size_t)capacity * sizeof(double));
            if (!grown)
            {
                fprintf(stderr, "channel_balance_check: out of memory\n");
                return 1;
            }
            left = grown;
        }
        left[heard++] = power[0];
        total[0] += power[0];
        total[1] += power[1];
    }
    fclose(file);
    if (heard < 20)
    {
        fprintf(stderr, "channel_balance_check: the %.0f Hz tone sounds in %ld windows only\n", frequency, heard);
        return 1;
    }
    const double difference = 10.0 * log10((total[0] + 1e-30) / (total[1] + 1e-30));
    printf("%.0f Hz in %ld windows: left %.3g, right %.3g, left over right %.1f dB\n", frequency, heard, total[0],
           total[1], difference);
    if (difference < wanted)
    {
        fprintf(stderr, "channel_balance_check: left over right is %.1f dB, less than %.1f dB\n", difference, wanted);
        return 1;
    }
    if (argc >= 6)
    {
        const double step = atof(argv[5]);
        if (heard < 40)
        {
            fprintf(stderr, "channel_balance_check: %ld windows are too few to compare a first and a last twenty\n", heard);
            return 1;
        }
        const double before = Median(left, 20);
        const double after = Median(left + heard - 20, 20);
        const double fall = 10.0 * log10((before + 1e-30) / (after + 1e-30));
        printf("left level falls by %.1f dB from the first twenty windows to the last twenty\n", fall);
        if (fabs(fall - step) > 1.0)
        {
            fprintf(stderr, "channel_balance_check: the left level falls by %.1f dB, not %.1f +/- 1 dB\n", fall, step);
            return 1;
        }
    }
    free(left);
    return 0;
}
