/*
 * Swaps in an empty vector, since clear() would keep the capacity.
 */
#include "utils/common/buffer_holder.h"

void buffer_holder_free(BufferHolder& holder) { std::vector<std::uint8_t>().swap(holder.buffer); }
