// Filter objects: dispatch to the kind's own functions.

#include "sound/filter.h"

#include <quarn/memory.h>

int sound_filter_filter(SoundFilterHandle *filter, int16_t *pcm_buffer, int pcm_len)
{
    if (!filter) {
        return 0;
    }
    return filter->filter(filter, pcm_buffer, pcm_len);
}

void sound_filter_close(SoundFilterHandle *filter)
{
    if (!filter) {
        return;
    }
    filter->close(filter);
    mem_free(filter);
}
