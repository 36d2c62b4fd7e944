#include <quarn/memory.h>

#include <cstdlib>
#include <cstring>

namespace {

// Bookkeeping kept just in front of every user pointer.
struct BlockInfo {
    void *base;    // what the system allocator returned; this is freed
    int align;
    int64_t size;  // the size the caller asked for
};

// The header area in front of the first byte a caller sees. With the system
// allocator's 16-byte alignment this keeps every block 16-aligned.
constexpr uintptr_t HEADER_SIZE = 32;
constexpr uintptr_t SYSTEM_ALIGN = alignof(std::max_align_t);
static_assert(SYSTEM_ALIGN >= 16 && HEADER_SIZE % SYSTEM_ALIGN == 0);
static_assert(sizeof(BlockInfo) <= HEADER_SIZE);

constexpr int DEFAULT_ALIGN = 4;

// Callers see the limits of a 16-byte header on a 4-aligned system allocator:
// size + 16, plus align - 4 above alignment 4, must fit in 32 bits.
constexpr uint64_t REQUEST_LIMIT = 0xFFFFFFFFu;
constexpr uint64_t VISIBLE_HEADER = 16;

bool valid_align(int align)
{
    return align > 0 && (align & (align - 1)) == 0;
}

// The system request for a block, or 0 when it breaks the 32-bit limit.
size_t system_request(int64_t size, int align)
{
    const uint64_t visible_extra = align > DEFAULT_ALIGN ? uint64_t(align) - DEFAULT_ALIGN : 0;
    if (size < 0 || uint64_t(size) > REQUEST_LIMIT - VISIBLE_HEADER - visible_extra) {
        return 0;
    }
    const uint64_t extra = uintptr_t(align) > SYSTEM_ALIGN ? uintptr_t(align) - SYSTEM_ALIGN : 0;
    return size_t(uint64_t(size) + HEADER_SIZE + extra);
}

char *user_pointer(void *base, int align)
{
    uintptr_t a = uintptr_t(align) > SYSTEM_ALIGN ? uintptr_t(align) : SYSTEM_ALIGN;
    uintptr_t p = (reinterpret_cast<uintptr_t>(base) + HEADER_SIZE + a - 1) & ~(a - 1);
    return static_cast<char *>(base) + (p - reinterpret_cast<uintptr_t>(base));
}

BlockInfo *block_info(void *ptr)
{
    return reinterpret_cast<BlockInfo *>(static_cast<char *>(ptr) - sizeof(BlockInfo));
}

void write_info(char *user, void *base, int align, int64_t size)
{
    BlockInfo *info = block_info(user);
    info->base = base;
    info->align = align;
    info->size = size;
}

}  // namespace

void *mem_alloc(int64_t size, int align, int flags)
{
    if (size <= 0 || (align != 0 && !valid_align(align))) {
        return nullptr;
    }
    if (align == 0) {
        align = DEFAULT_ALIGN;
    }
    const size_t request = system_request(size, align);
    if (!request) {
        return nullptr;
    }
    void *base = std::malloc(request);
    if (!base) {
        return nullptr;
    }
    char *user = user_pointer(base, align);
    write_info(user, base, align, size);
    if (flags & MEM_ALLOC_CLEAR) {
        std::memset(user, 0, size_t(size));
    }
    return user;
}

void *mem_realloc(void *ptr, int64_t size, int flags)
{
    if (size < 0) {
        return nullptr;
    }
    if (size == 0) {
        mem_free(ptr);
        return nullptr;
    }
    if (!ptr) {
        return mem_alloc(size, DEFAULT_ALIGN, flags);
    }

    const BlockInfo old = *block_info(ptr);
    // Only the integer distance is kept; gcc 12 flags it when the subtraction
    // is scheduled after the realloc call, though no pointer is dereferenced.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif
    const uintptr_t old_offset =
        reinterpret_cast<uintptr_t>(ptr) - reinterpret_cast<uintptr_t>(old.base);
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic pop
#endif
    const size_t request = system_request(size, old.align);
    if (!request) {
        return nullptr;
    }
    void *base = std::realloc(old.base, request);
    if (!base) {
        return nullptr;
    }
    char *user = user_pointer(base, old.align);
    if (uintptr_t(user - static_cast<char *>(base)) != old_offset) {
        // The system moved the block to an address with a different
        // alignment remainder; shift the contents to the aligned position.
        const int64_t keep = old.size < size ? old.size : size;
        std::memmove(user, static_cast<char *>(base) + old_offset, size_t(keep));
    }
    write_info(user, base, old.align, size);
    if ((flags & MEM_ALLOC_CLEAR) && size > old.size) {
        std::memset(user + old.size, 0, size_t(size - old.size));
    }
    return user;
}

void mem_free(void *ptr)
{
    if (ptr) {
        std::free(block_info(ptr)->base);
    }
}

char *mem_strdup(const char *str, int flags)
{
    if (!str) {
        return nullptr;
    }
    const size_t length = std::strlen(str);
    const size_t request = system_request(int64_t(length) + 1, 1);
    if (!request) {
        return nullptr;
    }
    void *base = std::malloc(request);
    if (!base) {
        return nullptr;
    }
    char *user = user_pointer(base, 1);
    write_info(user, base, 1, int64_t(length) + 1);
    std::memcpy(user, str, length + 1);
    return user;
}

int64_t mem_avail(int flags)
{
    return (flags & MEM_ALLOC_TEMP) ? 0 : -1;
}

int64_t mem_contig(int flags)
{
    return (flags & MEM_ALLOC_TEMP) ? 0 : -1;
}
