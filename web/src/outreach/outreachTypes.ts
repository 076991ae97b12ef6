// What the core's outreach commands answer, as the panel and the composer read it.

export interface ProfectionRecord {
  house: number;
  sign: number;
  timeLord: string;
}

export interface OpportunityRow {
  key: string;
  kind: 'transit' | 'dormant' | 'followup';
  clientId: string;
  title: string;
  daysRef: number;
  tier: 'high' | 'med' | 'low';
  templateIndex: number;
  past: boolean;
  canEmail: boolean;
  dateLine: string;
  alertId?: string;
  status?: string;
  targetDate?: string;
  solarReturn?: boolean;
  countdown?: string;
  profection?: ProfectionRecord;
  profectionLine?: string;
  whatsApp?: string;
}

export interface OpportunityGroup {
  clientId: string;
  name: string;
  email: string;
  dotTier: '' | 'high' | 'med' | 'low';
  valueText: string;
  ups: OpportunityRow[];
  pasts: OpportunityRow[];
}

// Who the composer writes to, and why.
export interface ComposerClient {
  id: string;
  name: string;
  email: string;
}

export interface TransitContext {
  name: string;
  date: string; // year-month-day
}

export interface ComposerRequest {
  client: ComposerClient;
  templateIndex: number;
  transit: TransitContext | null;
  profection: ProfectionRecord | null;
}

export const TIER_COLOURS: Record<string, string> = { high: '#C0573E', med: '#C99A75', low: '#8FA398' };
export const NO_TIER_COLOUR = '#8FA398';
