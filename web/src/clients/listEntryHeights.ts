// The sidebar entry's two fixed heights (px, including the gap to the next entry): the
// core places the list's entries with them, and the list hands them to the style sheet
// as --entry-height and --tagged-entry-height, so both always agree. The rows inside an
// entry (sidebar.css, clients.css) are sized to fill them.
import type { CSSProperties } from 'react';

export const ENTRY_HEIGHT = 64;
export const TAGGED_ENTRY_HEIGHT = 86;

export const ENTRY_HEIGHT_STYLE = {
  '--entry-height': `${ENTRY_HEIGHT}px`,
  '--tagged-entry-height': `${TAGGED_ENTRY_HEIGHT}px`,
} as CSSProperties;
