// Part of every program of a sanitizer build: no shared library is ever unloaded. The GL driver
// is let go when the display closes, before the leak check at exit; what it still held would
// then be reported from an address in no library at all, which no suppression can name. Kept
// loaded, its memory stays reachable from it, and a true leak in it is reported under its name.

extern "C" int dlclose(void*)
{
    return 0;
}
