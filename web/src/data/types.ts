// Records as the core sends them: database rows keep their column names.

export interface ClientRow {
  id: string;
  name: string;
  status: 'active' | 'passive' | string;
  birth_date?: string | null;
  birth_time?: string | null;
  birth_place?: string | null;
  email?: string | null;
  phone?: string | null;
  tags?: string | null;
  [column: string]: unknown;
}

export interface StatsRecord {
  totalClients: number;
  totalSessions: number;
  annualRevenue: string;
  contacted: number;
  booked: number;
}

// How many clients have each status; always the whole practice, whatever is filtered.
export interface StatusCounts {
  all: number;
  active: number;
  passive: number;
}

export interface WorkspaceSummary {
  stats: StatsRecord;
  counts: StatusCounts;
}

export const EMPTY_SUMMARY: WorkspaceSummary = {
  stats: { totalClients: 0, totalSessions: 0, annualRevenue: '$0', contacted: 0, booked: 0 },
  counts: { all: 0, active: 0, passive: 0 },
};

// Which tables a write (and anything else the core did meanwhile) touched.
export interface Changed {
  clients: boolean;
  sessions: boolean;
  packages: boolean;
  alerts: boolean;
}

export type DataArea = keyof Changed;

// The sidebar's answer: the filtered list's size and, for a window, the entries in it.
export interface SidebarAnswer {
  total: number;
  counts: StatusCounts;
  tagVocabulary: string[];
  totalHeight: number; // px, the whole listed list
  firstIndex: number; // position of entries[0] in the listed list
  firstTop: number; // px from the list's top to entries[0]
  entries: ClientRow[];
}
