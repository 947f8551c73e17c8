/* Gathers the firmware's globals into two ranges, which every boot restores (see kept.h).
 *
 * The first pattern that matches a section wins. Only objects compiled from firmware/ are taken, so the C run time, the
 * static libraries and the tables of the dynamic linker stay out; so does .data.rel.ro, which is read-only by then. */
SECTIONS
{
    .kept : { *(.data.kept) }
    .fwdata : ALIGN(64) {
        HIDDEN(fwdata_start = .);
        *firmware/CMakeFiles/*.o(.data .data.[!r]* .data.rel .data.rel.[!r]*)
        . = ALIGN(8);
        HIDDEN(fwdata_end = .);
    }
}
INSERT BEFORE .data;

SECTIONS
{
    .keptbss (NOLOAD) : { *(.bss.kept) }
    .fwbss (NOLOAD) : ALIGN(64) {
        HIDDEN(fwbss_start = .);
        *firmware/CMakeFiles/*.o(.bss .bss.*)
        . = ALIGN(8);
        HIDDEN(fwbss_end = .);
    }
}
INSERT BEFORE .bss;
