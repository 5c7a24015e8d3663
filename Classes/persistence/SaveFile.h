// Transfer of the save record's bytes to and from the host activity ("fileSave", "fileRead").
// Both do nothing when the host cannot be reached from the calling thread.
#pragma once

// Hands `length` bytes to the host, which replaces its stored copy with them.
void writeFile(const void* bytes, int length);

// Reads the host's stored copy into `buffer`, copying at most `capacity` bytes whatever the host
// returns. `*length` becomes the number of bytes copied: 0 when the host has none, cannot be
// reached or returns no array (the buffer is then untouched).
void readFile(void* buffer, int* length, int capacity);
