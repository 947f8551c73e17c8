/*
 * Holds the editor's pending keys in a ring and looks ahead in the console's input, to tell a
 * mouse report from an ESC and to discard repeats of the key being processed. The search for
 * repeats walks a copy of the tail position, so once a key is being processed nothing is taken
 * from the receive ring unless all of it decodes to that key.
 */
#include "firmware/storage/editor/key_queue.h"

#include "firmware/storage/editor/editor_state.h"
#include "firmware/system/console/console.h"

namespace fw {

void EditKeyQueue::DropHead()
{
    if (count_ == 0)
        return;
    head_ = (head_ + 1) % kCapacity;
    --count_;
}

bool EditKeyQueue::Push(int key)
{
    if (count_ == kCapacity)
        return false;
    // The free slot lies count_ behind the head and wraps: head 1020 with 10 keys gives 1030 %
    // 1026 = 4.
    keys_[(head_ + count_++) % kCapacity] = key;
    return true;
}

bool EditKeyQueue::PushRepeated(int key, int count)
{
    // Checked for the whole run first, so an action gets all its keys or none.
    if (count_ + count > kCapacity)
        return false;
    for (int i = 0; i < count; ++i)
        Push(key);
    return true;
}

bool EdMouseReport()
{
    const int first = KXInkey();
    if (first != '[') {
        KXInkeyUnget(first);
        return false;
    }
    const int second = KXInkey();
    if (second == 'M')
        return true;
    // Given back so that they come out in their order: the last one ungot is read first.
    KXInkeyUnget(second);
    KXInkeyUnget(first);
    return false;
}

int EdQueueByte(int& position, int head)
{
    if (position == head)
        return -1;
    const int byte = ConsoleRxBuf[position];
    position = (position + 1) % kConsoleRxSize;
    return byte;
}

namespace {

// The key whose bytes start at `position`, which moves behind them; -2 for a sequence that is no editing key.
int DecodeQueuedKey(int& position, int head)
{
    const int byte = EdQueueByte(position, head);
    if (byte != kKeyEscape)
        return byte;
    // A sequence cut off at the head yields -1 here, matches nothing below and ends as -2, which
    // stops the dropping.
    const int second = EdQueueByte(position, head);
    const int third = EdQueueByte(position, head);
    if (second == 'O' && third >= 'P' && third <= 'T')
        return kKeyF1 + (third - 'P');
    if (second != '[')
        return -2;
    static constexpr int arrow_keys[] = {kKeyUp, kKeyDown, kKeyRight, kKeyLeft};
    if (third >= 'A' && third <= 'D')
        return arrow_keys[third - 'A'];
    static constexpr int four_char_keys[] = {kKeyHome, kKeyInsert, kKeyDelete, kKeyEnd, kKeyPageUp, kKeyPageDown};
    // ESC [ 3 ~ gives entry 2, kKeyDelete.
    if (third >= '1' && third <= '6' && EdQueueByte(position, head) == '~')
        return four_char_keys[third - '1'];
    return -2;
}

} // namespace

void EdDropHeldRepeats()
{
    const int head = ConsoleRxBufHead;
    int position = ConsoleRxBufTail;
    if (EdKeyNow == -1) {
        while (getConsole() != -1) {
        }
        return;
    }
    int bytes = 0;
    while (position != head) {
        const int before = position;
        // One different key leaves everything in the ring, the repeats in front of it included.
        if (DecodeQueuedKey(position, head) != EdKeyNow)
            return;
        // Adding the ring size handles a wrap: from the last slot to slot 2 is 3 bytes.
        bytes += (position - before + kConsoleRxSize) % kConsoleRxSize;
    }
    while (bytes-- > 0)
        getConsole();
}

} // namespace fw
