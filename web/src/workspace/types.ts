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

export interface SessionRow {
  id: string;
  client_id: string;
  session_date: string;
  client_name?: string;
  [column: string]: unknown;
}

export interface PackageRow {
  id: string;
  client_id: string;
  [column: string]: unknown;
}

export interface StatsRecord {
  totalClients: number;
  totalSessions: number;
  annualRevenue: string;
  contacted: number;
  booked: number;
}

export interface WorkspaceData {
  clients: ClientRow[];
  sessions: SessionRow[];
  packages: PackageRow[];
  stats: StatsRecord;
  selectedClient?: ClientRow | null;
  selectedSessions?: SessionRow[];
  selectedPackages?: PackageRow[];
}

export const EMPTY_WORKSPACE: WorkspaceData = {
  clients: [],
  sessions: [],
  packages: [],
  stats: { totalClients: 0, totalSessions: 0, annualRevenue: '$0', contacted: 0, booked: 0 },
};
