// Asynchronous loading by name: reads through the background read queue,
// compressed entries inflated either in one piece when the load is finished
// or, when large, by a work-queue job that inflates each piece as it arrives.

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <new>

#include <quarn/font.h>
#include <quarn/memory.h>
#include <quarn/package.h>
#include <quarn/resource.h>
#include <quarn/sound.h>
#include <quarn/syserr.h>
#include <quarn/texture.h>
#include <quarn/thread.h>
#include <quarn/workqueue.h>

#include "graphics/graphics-internal.h"
#include "resource/core-private.h"
#include "sysdep/sys-files.h"
#include "sysdep/sys-misc.h"
#include "utility/compress.h"

typedef int FontParser(void *data, int len, int mem_flags, int reuse);

// One pending load, shared by the entries of a ring.  While a background job
// runs it reads only the fields set before submission and writes only the
// final buffer, its read buffers, the streaming state and decomp_failed.
struct LoadInfo {
    void *file_data;  // final buffer, or the compressed bytes to inflate at finish
    int decomp_wu;
    void *decomp_state;
    void *decomp_read_buffer[2];
    int decomp_buffer_size;
    uint8_t compressed;
    uint8_t need_close;
    uint8_t need_finish;
    uint8_t read_failed;
    uint8_t decomp_failed;
    std::atomic<int> decomp_abort;
    uint8_t texture_mipmaps;
    int mem_align;
    int mem_flags;
    int compressed_size;
    int data_size;
    int read_request;
    int read_expected;
    PackageModuleInfo *pkginfo;
    SysFile *fp;
    int64_t data_offset;
    FontParser *font_parser;
    // A texture load read, inflated and decoded by the decoding queue: while
    // decode_queued it waits for a place in the window, then decode_wu runs
    // it; decoded holds the result until the load is finished.
    uint8_t decode_job;
    uint8_t decode_queued;
    uint8_t decode_in_window;
    int decode_wu;
    LoadInfo *decode_next;
    TextureDecoded decoded;
};

namespace {

// Loads finished by resource_wait() between two rounds of advancing every
// other pending load.
constexpr int WAIT_ROUND = 50;
// Entries of a ring that receive a finished object besides the loading one.
constexpr int MAX_RING_SHARERS = 9999;

int bgdecomp_on = 0;
int bgdecomp_threshold = 0;
int bgdecomp_buffer_size = 0;
int bgdecomp_workqueue = 0;

// Texture decoding: the queue, and the loads submitted to it and not yet
// finished (the window, which bounds the decoded images waiting for their
// upload), then those waiting in start order for a place in it.  All of this
// is touched by the caller's thread only.
int texdecode_on = 0;
int texdecode_workqueue = 0;
int texdecode_window = 0;
int texdecode_in_window = 0;
LoadInfo *texdecode_first = nullptr;
LoadInfo *texdecode_last = nullptr;

bool is_retry_error(int error)
{
    return error == SYSERR_FILE_ASYNC_FULL || error == SYSERR_TRANSIENT_FAILURE;
}

// Marks compare by the sign of their difference, so they may wrap.
bool mark_before(int a, int b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)) < 0;
}

LoadInfo *new_loadinfo(void)
{
    void *memory = mem_alloc(sizeof(LoadInfo), alignof(LoadInfo), MEM_ALLOC_CLEAR);
    return memory ? new (memory) LoadInfo{} : nullptr;
}

void delete_loadinfo(LoadInfo *info)
{
    info->~LoadInfo();
    mem_free(info);
}

void free_read_buffers(LoadInfo *info)
{
    mem_free(info->decomp_read_buffer[0]);
    mem_free(info->decomp_read_buffer[1]);
    info->decomp_read_buffer[0] = nullptr;
    info->decomp_read_buffer[1] = nullptr;
}

// The background job: reads the compressed bytes in pieces into the two
// buffers in turn, keeping one read outstanding while the previous piece is
// inflated straight into the final buffer.
int decompress_thread(void *argument)
{
    LoadInfo *info = static_cast<LoadInfo *>(argument);
    PackageModuleInfo *pkg = info->pkginfo;
    const int64_t total = info->compressed_size;
    const int piece_size = info->decomp_buffer_size;

    int64_t requested = 0;
    int next_buffer = 0;
    int outstanding = 0, outstanding_len = 0, outstanding_buffer = 0;
    bool failed = false, ended = false;

    auto inflate_piece = [&](int buffer, int len) {
        return pkg->decompress(pkg, info->decomp_state, info->decomp_read_buffer[buffer], len,
                               info->file_data, info->data_size);
    };

    while (requested < total) {
        if (info->decomp_abort.load(std::memory_order_seq_cst)) {
            failed = true;
            break;
        }
        const int len = static_cast<int>(std::min<int64_t>(piece_size, total - requested));
        int error;
        int request = sys_file_read_async_status(info->fp, info->decomp_read_buffer[next_buffer],
                                                 len, info->data_offset + requested, -1, &error);
        const int request_buffer = next_buffer;
        if (request) {
            requested += len;
            next_buffer ^= 1;
        } else if (!is_retry_error(error)) {
            failed = true;
            break;
        } else if (!outstanding) {
            thread_yield();
            continue;
        }

        if (outstanding) {
            const int count = sys_file_wait_async(outstanding);
            outstanding = 0;
            int result = count == outstanding_len ? inflate_piece(outstanding_buffer, count) : 0;
            if (result == 1) {
                // The stream ended; whatever follows it is not needed.
                if (request) {
                    sys_file_abort_async(request);
                    sys_file_wait_async(request);
                }
                ended = true;
                break;
            }
            if (result != -1) {
                if (request) {
                    outstanding = request;
                }
                failed = true;
                break;
            }
        }
        if (request) {
            outstanding = request;
            outstanding_len = len;
            outstanding_buffer = request_buffer;
        }
    }

    if (!failed && !ended) {
        // Everything was requested: the last piece must end the stream.
        if (outstanding) {
            const int count = sys_file_wait_async(outstanding);
            outstanding = 0;
            if (count != outstanding_len || inflate_piece(outstanding_buffer, count) != 1) {
                failed = true;
            }
        } else {
            failed = true;
        }
    }

    if (failed) {
        if (outstanding) {
            sys_file_wait_async(outstanding);
        }
        info->decomp_failed = 1;
    }
    return 0;
}

// A texture load's whole work short of the upload: read the stored bytes,
// inflate them when compressed, decode the image.  Runs on a decoding worker,
// or on the caller's thread when the caller needs the load before a worker
// has taken it.
int decode_texture_job(void *argument)
{
    LoadInfo *info = static_cast<LoadInfo *>(argument);
    void *data = info->file_data;
    info->file_data = nullptr;
    if (info->decomp_abort.load(std::memory_order_seq_cst)) {
        mem_free(data);
        info->decomp_failed = 1;
        return 0;
    }
    if (sys_file_read_at(info->fp, data, info->compressed_size, info->data_offset)
        != info->compressed_size) {
        mem_free(data);
        info->read_failed = 1;
        return 0;
    }
    if (info->compressed) {
        PackageModuleInfo *pkg = info->pkginfo;
        void *out = mem_alloc(std::max(info->data_size, 1), info->mem_align, info->mem_flags);
        const bool ok = out && pkg->decompress(pkg, nullptr, data, info->compressed_size, out,
                                               info->data_size) > 0;
        mem_free(data);
        if (!ok) {
            mem_free(out);
            info->decomp_failed = 1;
            return 0;
        }
        data = out;
    }
    texture_decode(data, info->data_size, info->mem_flags, &info->decoded);
    return 0;
}

void unqueue_decode(LoadInfo *info)
{
    LoadInfo **link = &texdecode_first;
    LoadInfo *previous = nullptr;
    while (*link && *link != info) {
        previous = *link;
        link = &(*link)->decode_next;
    }
    if (*link) {
        *link = info->decode_next;
        if (texdecode_last == info) {
            texdecode_last = previous;
        }
    }
    info->decode_next = nullptr;
    info->decode_queued = 0;
}

// Submits waiting loads while the window has room; a load the queue refuses
// is done at once.
void fill_decode_window(void)
{
    while (texdecode_first && texdecode_in_window < texdecode_window) {
        LoadInfo *info = texdecode_first;
        unqueue_decode(info);
        info->decode_in_window = 1;
        texdecode_in_window++;
        info->decode_wu = workqueue_submit(texdecode_workqueue, decode_texture_job, info);
        if (!info->decode_wu) {
            decode_texture_job(info);
            info->need_finish = 1;
        }
    }
}

void queue_decode(LoadInfo *info)
{
    info->decode_job = 1;
    info->decode_queued = 1;
    if (texdecode_last) {
        texdecode_last->decode_next = info;
    } else {
        texdecode_first = info;
    }
    texdecode_last = info;
    fill_decode_window();
}

// The load's job is over: its window place goes to the next waiting load.
void leave_decode_window(LoadInfo *info)
{
    if (info->decode_in_window) {
        info->decode_in_window = 0;
        texdecode_in_window--;
        fill_decode_window();
    }
}

// Advances a decoding job (see resource_loadinfo_sync()).
void decode_sync(LoadInfo *info, bool do_wait, bool do_abort)
{
    if (do_abort) {
        info->decomp_abort.store(1, std::memory_order_seq_cst);
    }
    if (info->decode_queued) {
        if (!do_wait && !do_abort) {
            return;
        }
        unqueue_decode(info);
        if (do_abort) {
            mem_free(info->file_data);
            info->file_data = nullptr;
            info->decomp_failed = 1;
        } else {
            decode_texture_job(info);
        }
        info->need_finish = 1;
        return;
    }
    if (!do_wait && !workqueue_poll(texdecode_workqueue, info->decode_wu)) {
        return;
    }
    // A job no worker has taken yet is done here rather than waited for.
    if (do_wait && workqueue_cancel(texdecode_workqueue, info->decode_wu)) {
        decode_texture_job(info);
    } else {
        workqueue_wait(texdecode_workqueue, info->decode_wu);
    }
    info->decode_wu = 0;
    info->need_finish = 1;
    // The place goes on at once, so that callers that only poll still see
    // every load move; resource_wait() uploads what it collects straight away.
    leave_decode_window(info);
}

bool start_background_decompress(LoadInfo *info)
{
    PackageModuleInfo *pkg = info->pkginfo;
    if (!pkg || !pkg->decompress_init || !pkg->decompress_finish || !bgdecomp_workqueue) {
        return false;
    }
    info->decomp_buffer_size = bgdecomp_buffer_size;
    info->decomp_read_buffer[0] = mem_alloc(bgdecomp_buffer_size, 0, 0);
    info->decomp_read_buffer[1] = mem_alloc(bgdecomp_buffer_size, 0, 0);
    if (!info->decomp_read_buffer[0] || !info->decomp_read_buffer[1]) {
        free_read_buffers(info);
        return false;
    }
    info->decomp_state = pkg->decompress_init(pkg);
    if (!info->decomp_state) {
        free_read_buffers(info);
        return false;
    }
    // The work queue runs every job on its workers' own stacks, so the size
    // the package asks for needs no special treatment.
    if (pkg->decompress_get_stack_size) {
        (void)pkg->decompress_get_stack_size(pkg);
    }
    info->decomp_wu = workqueue_submit(bgdecomp_workqueue, decompress_thread, info);
    if (!info->decomp_wu) {
        pkg->decompress_finish(pkg, info->decomp_state);
        info->decomp_state = nullptr;
        free_read_buffers(info);
        return false;
    }
    return true;
}

// Starts the plain read of the load.  Answers 0 when it was started, else
// the error code of the refusal.
int start_async_read(LoadInfo *info)
{
    info->read_expected = info->compressed_size;
    int error;
    info->read_request = sys_file_read_async_status(info->fp, info->file_data,
                                                    info->compressed_size, info->data_offset, -1,
                                                    &error);
    if (info->read_request) {
        return 0;
    }
    return error ? error : SYSERR_UNKNOWN_ERROR;
}

// Hands the finished object to every other member of the entry's ring and
// detaches the load from all of them.
void share_result(ResourceInfo *entry, bool have_object)
{
    int sharers = 0;
    ResourceInfo *p = entry->link_next;
    for (int step = 0; p != entry && step < RESOURCE_MAX_RING_STEPS; step++) {
        if (have_object && sharers < MAX_RING_SHARERS) {
            switch (entry->type) {
            case RES_TEXTURE: p->texture = entry->texture; break;
            case RES_FONT: p->font = entry->font; break;
            case RES_SOUND: p->sound = entry->sound; break;
            default:
                p->data = entry->data;
                p->size = entry->size;
                break;
            }
            sharers++;
        }
        p->loadinfo = nullptr;
        p = p->link_next;
    }
    entry->loadinfo = nullptr;
}

// Turns a load whose reading is over into the entry's object.
void finish_load(ResourceInfo *entry)
{
    LoadInfo *info = entry->loadinfo;
    if (info->need_close) {
        sys_file_close(info->fp);
        info->fp = nullptr;
        info->need_close = 0;
    }

    bool have_object = false;
    if (info->decode_job) {
        if (!info->read_failed && !info->decomp_failed) {
            entry->texture = texture_parse_decoded(&info->decoded, info->mem_flags,
                                                   info->texture_mipmaps);
            have_object = entry->texture != 0;
        }
        texture_decoded_free(&info->decoded);
        leave_decode_window(info);
        share_result(entry, have_object);
        delete_loadinfo(info);
        return;
    }
    void *data = info->file_data;
    info->file_data = nullptr;
    if (info->read_failed || info->decomp_failed) {
        mem_free(data);
        data = nullptr;
    } else if (info->compressed && info->pkginfo) {
        PackageModuleInfo *pkg = info->pkginfo;
        void *out = mem_alloc(std::max(info->data_size, 1), info->mem_align, info->mem_flags);
        const bool ok = out && pkg->decompress(pkg, nullptr, data, info->compressed_size, out,
                                               info->data_size) > 0;
        mem_free(data);
        data = ok ? out : nullptr;
        if (!ok) {
            mem_free(out);
        }
    }

    if (data) {
        switch (entry->type) {
        case RES_TEXTURE:
            entry->texture = texture_parse(data, info->data_size, info->mem_flags,
                                           info->texture_mipmaps, 1);
            have_object = entry->texture != 0;
            break;
        case RES_FONT:
            if (info->font_parser) {
                entry->font = info->font_parser(data, info->data_size, info->mem_flags, 1);
                have_object = entry->font != 0;
            } else {
                mem_free(data);
            }
            break;
        case RES_SOUND:
            entry->sound = sound_create(data, info->data_size, SOUND_FORMAT_AUTODETECT, 1);
            have_object = entry->sound != nullptr;
            break;
        default:
            entry->data = data;
            entry->size = info->data_size;
            have_object = true;
            break;
        }
    }

    share_result(entry, have_object);
    delete_loadinfo(info);
}

int load_resource(ResourceManager *resmgr, const char *name, ResourceType type, int align,
                  int flags, int mipmaps, FontParser *font_parser)
{
    ResourceManagerPrivate *priv = resource_get_private(resmgr, true);
    if (!priv || !name) {
        return 0;
    }
    const int index = resource_add(priv, type);
    if (index < 0) {
        return 0;
    }
    LoadInfo *info = new_loadinfo();
    if (!info) {
        resource_free_entry(&priv->resources[index]);
        return 0;
    }
    info->mem_align = static_cast<uint16_t>(align);
    info->mem_flags = resource_convert_mem_flags(flags);
    info->texture_mipmaps = mipmaps ? 1 : 0;
    info->font_parser = font_parser;
    ResourceInfo *entry = &priv->resources[index];
    entry->mark = priv->mark;

    auto fail = [&](void *buffer, SysFile *disk_file) {
        mem_free(buffer);
        if (disk_file) {
            sys_file_close(disk_file);
        }
        delete_loadinfo(info);
        resource_free_entry(entry);
        return 0;
    };

    ResourceLocation loc;
    if (!resource_find_file(name, &loc, true)) {
        return fail(nullptr, nullptr);
    }
    SysFile *disk_file = loc.package ? nullptr : loc.file;
    // Reads and parsers take 32-bit sizes.
    if (loc.stored_len > INT_MAX || loc.size > INT_MAX || loc.stored_len < 0 || loc.size < 0) {
        return fail(nullptr, disk_file);
    }
    const int stored_len = static_cast<int>(loc.stored_len);
    int size = static_cast<int>(loc.size);
    // The inflated size is allocated before the stream is read: a size no
    // stream of these bytes can reach is a damaged entry, not a memory need.
    if (loc.compressed && !inflate_size_is_possible(stored_len, size)) {
        return fail(nullptr, disk_file);
    }

    // Texture loads go whole to the decoding queue when it is on.
    const bool decode = type == RES_TEXTURE && texdecode_on
                        && (!loc.compressed || loc.package != nullptr);
    bool background = false;
    void *buffer;
    if (decode) {
        buffer = mem_alloc(std::max(stored_len, 1), 0, info->mem_flags ^ MEM_ALLOC_HINT);
        info->compressed = loc.compressed ? 1 : 0;
        if (!loc.compressed) {
            size = stored_len;
        }
    } else if (!loc.compressed) {
        size = stored_len;
        buffer = mem_alloc(std::max(size, 1), info->mem_align, info->mem_flags);
    } else if (bgdecomp_on && stored_len >= bgdecomp_threshold) {
        buffer = mem_alloc(std::max(size, 1), info->mem_align, info->mem_flags);
        background = true;
    } else {
        buffer = mem_alloc(std::max(stored_len, 1), 0, info->mem_flags ^ MEM_ALLOC_HINT);
        info->compressed = 1;
    }
    if (!buffer) {
        return fail(nullptr, disk_file);
    }
    info->file_data = buffer;
    info->compressed_size = stored_len;
    info->data_size = size;
    info->data_offset = loc.offset;
    info->fp = loc.file;
    info->pkginfo = loc.package;
    info->need_close = loc.package ? 0 : 1;

    if (decode) {
        entry->loadinfo = info;
        queue_decode(info);
        return index + 1;
    }
    if (background && !start_background_decompress(info)) {
        // Fall back to reading the compressed bytes and inflating at finish.
        void *resized = mem_realloc(buffer, std::max(stored_len, 1), info->mem_flags);
        if (!resized) {
            return fail(buffer, disk_file);
        }
        info->file_data = resized;
        info->compressed = 1;
        background = false;
    }
    if (!background) {
        // A full or busy read table only postpones the read to sync or wait.
        const int error = start_async_read(info);
        if (error && !is_retry_error(error)) {
            return fail(info->file_data, disk_file);
        }
    }
    entry->loadinfo = info;
    return index + 1;
}

}  // namespace

/*------------------------------ Internals ------------------------------*/

void resource_load_reset(void)
{
    bgdecomp_on = 0;
    bgdecomp_threshold = 0;
    bgdecomp_buffer_size = 0;
    bgdecomp_workqueue = 0;
    texdecode_on = 0;
    texdecode_workqueue = 0;
    texdecode_window = 0;
    texdecode_in_window = 0;
    texdecode_first = nullptr;
    texdecode_last = nullptr;
}

void resource_load_shutdown(void)
{
    if (bgdecomp_workqueue) {
        workqueue_destroy(bgdecomp_workqueue);
    }
    if (texdecode_workqueue) {
        workqueue_destroy(texdecode_workqueue);
    }
    resource_load_reset();
}

bool resource_loadinfo_ready(const LoadInfo *info)
{
    return info->need_finish != 0;
}

void resource_loadinfo_sync(LoadInfo *info, bool do_wait, bool do_abort)
{
    if (info->need_finish) {
        return;
    }
    if (info->decode_job) {
        decode_sync(info, do_wait, do_abort);
        return;
    }

    if (info->decomp_wu) {
        if (do_abort) {
            info->decomp_abort.store(1, std::memory_order_seq_cst);
        }
        if (!do_wait && !workqueue_poll(bgdecomp_workqueue, info->decomp_wu)) {
            return;
        }
        workqueue_wait(bgdecomp_workqueue, info->decomp_wu);
        info->pkginfo->decompress_finish(info->pkginfo, info->decomp_state);
        info->decomp_state = nullptr;
        free_read_buffers(info);
        info->decomp_wu = 0;
        info->need_finish = 1;
        return;
    }

    if (do_abort) {
        if (info->read_request) {
            sys_file_abort_async(info->read_request);
            sys_file_wait_async(info->read_request);
            info->read_request = 0;
        }
        return;
    }

    while (!info->read_request) {
        const int error = start_async_read(info);
        if (!error) {
            break;
        }
        if (!is_retry_error(error)) {
            info->read_failed = 1;
            info->need_finish = 1;
            return;
        }
        if (!do_wait) {
            return;
        }
        if (error == SYSERR_FILE_ASYNC_FULL) {
            const int count = sys_file_read_at(info->fp, info->file_data, info->compressed_size,
                                               info->data_offset);
            if (count != info->read_expected) {
                info->read_failed = 1;
            }
            info->need_finish = 1;
            return;
        }
        thread_yield();
    }

    if (!do_wait && !sys_file_poll_async(info->read_request)) {
        return;
    }
    const int count = sys_file_wait_async(info->read_request);
    info->read_request = 0;
    if (count != info->read_expected) {
        info->read_failed = 1;
    }
    info->need_finish = 1;
}

void resource_loadinfo_stop(LoadInfo *info)
{
    resource_loadinfo_sync(info, false, true);
}

void resource_loadinfo_abandon(LoadInfo *info)
{
    resource_loadinfo_sync(info, true, true);
    if (info->need_close) {
        sys_file_close(info->fp);
    }
    texture_decoded_free(&info->decoded);
    leave_decode_window(info);
    mem_free(info->file_data);
    delete_loadinfo(info);
}

/*------------------------------- Loading -------------------------------*/

int resource_load_data(ResourceManager *resmgr, const char *name, int align, int flags)
{
    return load_resource(resmgr, name, RES_DATA, align, flags, 0, nullptr);
}

int resource_load_texture(ResourceManager *resmgr, const char *name, int flags, int mipmaps)
{
    return load_resource(resmgr, name, RES_TEXTURE, 0, flags, mipmaps, nullptr);
}

int resource_load_bitmap_font(ResourceManager *resmgr, const char *name, int flags)
{
    return load_resource(resmgr, name, RES_FONT, 0, flags, 0, font_parse_bitmap);
}

int resource_load_freetype_font(ResourceManager *resmgr, const char *name, int flags)
{
    return load_resource(resmgr, name, RES_FONT, 0, flags, 0, font_parse_freetype);
}

int resource_load_sound(ResourceManager *resmgr, const char *name, int flags)
{
    return load_resource(resmgr, name, RES_SOUND, 0, flags, 0, nullptr);
}

/*-------------------------------- Marks --------------------------------*/

int resource_mark(ResourceManager *resmgr)
{
    ResourceManagerPrivate *priv = resource_get_private(resmgr, true);
    if (!priv) {
        return 0;
    }
    int mark = static_cast<int>(static_cast<uint32_t>(priv->mark) + 1u);
    if (mark == 0) {
        mark = 1;
    }
    priv->mark = mark;
    return mark;
}

int resource_sync(ResourceManager *resmgr, int mark)
{
    ResourceManagerPrivate *priv = resource_get_private(resmgr, true);
    if (!priv || mark == 0) {
        return 1;
    }
    bool pending = false;
    for (int i = 0; i < priv->resources_size; i++) {
        ResourceInfo *entry = &priv->resources[i];
        if (!entry->loadinfo) {
            continue;
        }
        resource_loadinfo_sync(entry->loadinfo, false, false);
        if (!entry->loadinfo->need_finish && mark_before(entry->mark, mark)) {
            pending = true;
        }
    }
    if (pending) {
        return 0;
    }
    for (int i = 0; i < priv->resources_size; i++) {
        ResourceInfo *entry = &priv->resources[i];
        if (entry->loadinfo && entry->loadinfo->need_finish && mark_before(entry->mark, mark)) {
            finish_load(entry);
        }
    }
    return 1;
}

void resource_wait(ResourceManager *resmgr, int mark)
{
    ResourceManagerPrivate *priv = resource_get_private(resmgr, true);
    if (!priv || mark == 0) {
        return;
    }
    int finished = 0;
    for (int i = 0; i < priv->resources_size; i++) {
        ResourceInfo *entry = &priv->resources[i];
        LoadInfo *info = entry->loadinfo;
        if (!info || !mark_before(entry->mark, mark)) {
            continue;
        }
        if (info->decomp_wu) {
            // While the job runs, keep plain reads moving: a job waiting for
            // a read slot needs finished reads to be collected.
            for (;;) {
                resource_loadinfo_sync(info, false, false);
                if (!info->decomp_wu) {
                    break;
                }
                bool any_reads = false;
                for (int j = 0; j < priv->resources_size; j++) {
                    LoadInfo *other = priv->resources[j].loadinfo;
                    if (j != i && other && !other->decomp_wu && other->read_request
                        && !other->need_finish) {
                        resource_loadinfo_sync(other, false, false);
                        any_reads = true;
                    }
                }
                if (!any_reads) {
                    break;
                }
                thread_yield();
            }
        }
        resource_loadinfo_sync(info, true, false);
        finish_load(entry);

        if (++finished >= WAIT_ROUND) {
            finished = 0;
            for (int j = 0; j < priv->resources_size; j++) {
                if (LoadInfo *other = priv->resources[j].loadinfo) {
                    resource_loadinfo_sync(other, false, false);
                }
            }
        }
    }
}

void resource_set_background_decompression(int on, int threshold, int buffer_size,
                                           int num_threads)
{
    // A piece size that is not positive cannot be read; treat it as off.
    if (on && buffer_size <= 0) {
        bgdecomp_on = 0;
        return;
    }
    bgdecomp_on = on;
    bgdecomp_buffer_size = buffer_size;
    bgdecomp_threshold = buffer_size < INT_MAX ? std::max(threshold, buffer_size + 1) : INT_MAX;
    if (bgdecomp_on && !bgdecomp_workqueue) {
        bgdecomp_workqueue = workqueue_create(num_threads);
        if (!bgdecomp_workqueue) {
            bgdecomp_on = 0;
        }
    }
}

void resource_set_texture_decoding(int num_threads)
{
    if (num_threads <= 0) {
        texdecode_on = 0;
        return;
    }
    if (!texdecode_workqueue) {
        texdecode_workqueue = workqueue_create(num_threads);
        if (!texdecode_workqueue) {
            texdecode_on = 0;
            return;
        }
        // Enough decoded images ahead to keep every worker busy while the
        // caller uploads, few enough that they add little to the memory.
        texdecode_window = 2 * num_threads + 2;
    }
    texdecode_on = 1;
}
