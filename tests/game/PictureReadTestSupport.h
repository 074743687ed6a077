/* Reads a PNG screenshot as RGBA rows for the picture checks; the pixels are the caller's to free.
 * Null (with the reason on stderr) when the file cannot be read. */
#pragma once

#include <png.h>
#include <stdio.h>
#include <stdlib.h>

static png_bytep ReadPictureRgba(const char* path, png_image* image)
{
    *image = (png_image){0};
    image->version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(image, path))
    {
        fprintf(stderr, "%s: %s\n", path, image->message);
        return NULL;
    }
    image->format = PNG_FORMAT_RGBA;
    png_bytep pixels = malloc(PNG_IMAGE_SIZE(*image));
    if (!pixels || !png_image_finish_read(image, NULL, pixels, 0, NULL))
    {
        fprintf(stderr, "%s: %s\n", path, image->message);
        free(pixels);
        return NULL;
    }
    return pixels;
}
