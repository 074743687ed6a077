/* The loudest sample in a span of a recording of SDL's disk audio driver (float32 stereo, 48 kHz),
 * both channels: a sound turned down to nothing leaves the span silent.
 *
 *     audio_peak_check <recording.pcm> <from seconds> <to seconds> <max peak>
 *
 * Prints the span's length and peak; exit code 0 when the recording reaches the span's end and no
 * sample in it is louder than the given peak, 1 (the reason on stderr) otherwise. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#define RATE 48000

int main(int argc, char** argv)
{
    if (argc != 5)
    {
        fprintf(stderr, "usage: audio_peak_check <recording.pcm> <from seconds> <to seconds> <max peak>\n");
        return 2;
    }
    FILE* file = fopen(argv[1], "rb");
    if (!file)
    {
        fprintf(stderr, "audio_peak_check: %s cannot be read\n", argv[1]);
        return 1;
    }
    const long from = (long)(atof(argv[2]) * RATE), to = (long)(atof(argv[3]) * RATE);
    const double most = atof(argv[4]);
    long frames = 0, loudAt = -1;
    double peak = 0.0;
    float frame[2];
    while (frames < to && fread(frame, sizeof(float), 2, file) == 2)
    {
        if (frames++ < from)
            continue;
        for (int c = 0; c < 2; ++c)
            if (fabs((double)frame[c]) > peak)
            {
                peak = fabs((double)frame[c]);
                loudAt = frames - 1;
            }
    }
    fclose(file);
    printf("%.2f s to %.2f s: peak %.5f\n", (double)from / RATE, (double)frames / RATE, peak);
    if (frames < to || to <= from)
    {
        fprintf(stderr, "audio_peak_check: the recording ends at %.2f s, before the span's end\n", (double)frames / RATE);
        return 1;
    }
    if (peak > most)
    {
        fprintf(stderr, "audio_peak_check: a sample at %.2f s reaches %.5f, above %s\n", (double)loudAt / RATE, peak,
                argv[4]);
        return 1;
    }
    return 0;
}
