// What the core's chartDialog answers: the view, its wheel and the panels it shows.
import type { WheelBody } from './WheelTable';

// The second person's chart a picker opens.
export type PickerMode = 'synastry' | 'composite';

// The arguments of chartView that name one view.
export interface ChartRequest {
  kind: string;
  clientId: string;
  otherClientId?: string;
  date?: string;
  n?: number;
  place?: { latitude: number; longitude: number; label: string };
}

export interface ChartViewRecord {
  title: string;
  subtitle?: string;
  nameA?: string;
  nameB?: string;
  frame?: string;
  relocated?: boolean;
  harmonic?: { n: number };
  transits?: WheelBody[];
}

// A body as the core places it: its sign's glyph and name come with it.
export type WheelBodyAnswer = WheelBody & { glyph: string; longitude: number; signGlyph: string };

export interface WheelAnswer {
  title: string;
  svg: string;
  chart: { angles: { ascendantSignName: string; mcSignName: string }; planets: WheelBodyAnswer[]; cusps?: number[] };
  hasAngles?: boolean;
  transits: WheelBodyAnswer[] | null;
}

// One panel; `kind` says which of the fields beside it are there.
export interface Panel {
  kind: string;
  title: string;
  lines: string[];
  [field: string]: unknown;
}

export interface ChartDialogAnswer {
  view: ChartViewRecord;
  wheel: WheelAnswer;
  panels: Panel[];
  // Said when the house system asked for has no houses at this place (whole-sign shown).
  houseNote?: string;
  extras: { key: string; glyph: string; longitude: number; retro: boolean; signGlyph: string; degInSign: number }[];
}

// Glyphs drawn as text, not as colour emoji.
export const TEXT_STYLE = '\uFE0E';
