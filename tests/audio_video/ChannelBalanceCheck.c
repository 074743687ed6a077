/* Compares one tone's level in the two channels of a recording of SDL's disk audio driver (float32
 * stereo, 48 kHz): a Goertzel filter at the tone's frequency over each 50 ms window from a start
 * time on, summed over the windows where the tone is present in either channel.
 *
 *     channel_balance_check <recording.pcm> <frequency> <from seconds> <min left over right dB>
 *
 * Prints both levels and their difference; exit code 0 when the tone was heard in at least twenty
 * windows and the left channel is louder than the right by at least the given decibels, 1 (the
 * reason on stderr) otherwise. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#define RATE 48000
#define WINDOW (RATE / 20)

int main(int argc, char** argv)
{
    if (argc != 5)
    {
        fprintf(stderr, "usage: channel_balance_check <recording.pcm> <frequency> <from seconds> <min dB>\n");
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
    const double coefficient = 2.0 * cos(2.0 * M_PI * frequency / RATE);
    double s1[2] = {0.0, 0.0}, s2[2] = {0.0, 0.0}, total[2] = {0.0, 0.0};
    long frames = 0, heard = 0;
    int filled = 0;
    float frame[2];
    while (fread(frame, sizeof(float), 2, file) == 2)
    {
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
        ++heard;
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
    return 0;
}
