// The keys that the editor has still to carry out: the key just typed at the head, and behind it the keys that
// actions ask for (Up and End for a Backspace at a line's start, spaces for an indent) or the text of a paste.
#pragma once

#include <cstdint>

namespace fw {

// A pasted character is queued with this bit, so that it is inserted as text: a byte of a loaded file that happens
// to equal a key code must never act as that key.
inline constexpr int kLiteralKey = 0x1000;

class EditKeyQueue {
public:
    static constexpr int kCapacity = 1026;

    bool empty() const { return count_ == 0; }
    int size() const { return count_; }
    int Head() const { return keys_[head_]; }
    void Clear() { head_ = count_ = 0; }
    void DropHead();

    // False, with nothing queued, when there is no room: an action never overruns the queue.
    bool Push(int key);
    bool PushRepeated(int key, int count);

private:
    int keys_[kCapacity] = {};
    int head_ = 0;
    int count_ = 0;
};

// Whether the bytes behind an ESC are "[" "M", a terminal's mouse report; otherwise they are given back.
bool EdMouseReport();

// Drops the repeats of the key being processed that piled up in the console's receive ring during a redraw.
void EdDropHeldRepeats();
int EdQueueByte(int& position, int head);

} // namespace fw

namespace fw {

// The queue of the running editor.
extern EditKeyQueue EdKeys;

// The editing loop, until a leaving key succeeds.
void FullScreenEditor();

// The break key that was in force when the editor started; the editor runs with none.
uint8_t EditorBreakKey();

} // namespace fw
