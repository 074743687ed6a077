/* Compares two screenshots PNG of the running program inside a rectangle where the scene holds
 * still: the mean brightness of each row (over the rectangle's columns) and of each column (over
 * its rows) make two profiles, and the second picture's are slid against the first's by up to a
 * fifth of the rectangle's extent (at most 20 pixels); the shifts that match best are how far the
 * view moved, down and across (a shaken camera moves the horizon's row and the walls' columns).
 *
 *     view_shift_check <first.png> <second.png> <width> <height> <x0,y0,x1,y1> moves|stays
 *
 * where the rectangle's edges are fractions of the width and height. "moves": one of the shifts
 * is at least 2 pixels; "stays": both are 0. Exit code 0 when that holds, 1 (with the reason on
 * stderr) otherwise; the shifts are printed either way. */
#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int Fail(const char* what, const char* detail)
{
    fprintf(stderr, "view_shift_check: %s%s\n", what, detail ? detail : "");
    return 1;
}

static png_bytep Read(const char* file, unsigned width, unsigned height)
{
    png_image image;
    memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file))
        return NULL;
    image.format = PNG_FORMAT_RGB;
    png_bytep pixels = malloc(PNG_IMAGE_SIZE(image));
    if (!pixels || !png_image_finish_read(&image, NULL, pixels, 0, NULL) || image.width != width ||
        image.height != height)
    {
        fprintf(stderr, "view_shift_check: %s is %ux%u, not %ux%u\n", file, image.width, image.height, width, height);
        free(pixels);
        return NULL;
    }
    return pixels;
}

/* The rectangle's row means (rows != 0) or column means, brightness 0..765. */
static double* Profile(const png_byte* pixels, unsigned width, const unsigned* r, int rows)
{
    const unsigned count = rows ? r[3] - r[1] : r[2] - r[0];
    double* profile = calloc(count, sizeof(double));
    for (unsigned y = r[1]; profile && y < r[3]; ++y)
        for (unsigned x = r[0]; x < r[2]; ++x)
        {
            const png_byte* p = pixels + ((size_t)y * width + x) * 3;
            profile[rows ? y - r[1] : x - r[0]] += (double)p[0] + p[1] + p[2];
        }
    const unsigned across = rows ? r[2] - r[0] : r[3] - r[1];
    for (unsigned i = 0; profile && i < count; ++i)
        profile[i] /= (double)across;
    return profile;
}

/* The shift s of b against a (b[i + s] matches a[i]) with the smallest mean difference over the
 * entries both hold for every shift tried; ties go to the smaller shift, so a still view gives 0. */
static int BestShift(const double* a, const double* b, int count)
{
    int most = count / 5;
    if (most > 20)
        most = 20;
    int best = 0;
    double bestDifference = -1.0;
    for (int s = -most; s <= most; ++s)
    {
        double difference = 0.0;
        for (int i = most; i < count - most; ++i)
        {
            const double d = a[i] - b[i + s];
            difference += d < 0.0 ? -d : d;
        }
        if (bestDifference < 0.0 || difference < bestDifference - 1e-6 ||
            (difference <= bestDifference + 1e-6 && abs(s) < abs(best)))
        {
            best = s;
            bestDifference = difference;
        }
    }
    return best;
}

int main(int argc, char** argv)
{
    if (argc != 7)
        return Fail("usage: view_shift_check <first.png> <second.png> <width> <height> <x0,y0,x1,y1> moves|stays",
                    NULL);
    const unsigned width = (unsigned)strtoul(argv[3], NULL, 10);
    const unsigned height = (unsigned)strtoul(argv[4], NULL, 10);
    double f[4];
    if (sscanf(argv[5], "%lf,%lf,%lf,%lf", &f[0], &f[1], &f[2], &f[3]) != 4 || !(f[0] >= 0.0 && f[0] < f[2]) ||
        !(f[1] >= 0.0 && f[1] < f[3]) || f[2] > 1.0 || f[3] > 1.0)
        return Fail("not a rectangle of fractions: ", argv[5]);
    const unsigned r[4] = {(unsigned)(f[0] * width), (unsigned)(f[1] * height), (unsigned)(f[2] * width),
                           (unsigned)(f[3] * height)};
    if (r[2] - r[0] < 10 || r[3] - r[1] < 10)
        return Fail("a rectangle under 10 pixels across: ", argv[5]);
    const int moves = strcmp(argv[6], "moves") == 0;
    if (!moves && strcmp(argv[6], "stays") != 0)
        return Fail("neither moves nor stays: ", argv[6]);
    png_bytep a = Read(argv[1], width, height);
    png_bytep b = Read(argv[2], width, height);
    if (!a || !b)
        return Fail("cannot read the pictures", NULL);
    int shifts[2];
    for (int rows = 1; rows >= 0; --rows)
    {
        double* pa = Profile(a, width, r, rows);
        double* pb = Profile(b, width, r, rows);
        if (!pa || !pb)
            return Fail("out of memory", NULL);
        shifts[rows ? 0 : 1] = BestShift(pa, pb, (int)(rows ? r[3] - r[1] : r[2] - r[0]));
        free(pa);
        free(pb);
    }
    free(a);
    free(b);
    printf("view shift: %d rows down, %d columns across\n", shifts[0], shifts[1]);
    if (moves && abs(shifts[0]) < 2 && abs(shifts[1]) < 2)
        return Fail("the view did not move", NULL);
    if (!moves && (shifts[0] != 0 || shifts[1] != 0))
        return Fail("the view moved", NULL);
    return 0;
}
