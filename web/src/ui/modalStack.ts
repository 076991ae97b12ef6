// Modals stack in this order: a later entry lies above an earlier one when several are
// open at once. The scroll-to-top control lies above all of them.
export const MODAL_ORDER = [
  'newClient',
  'editClient',
  'relocation',
  'sellPackage',
  'birthPlaceReview',
  'explorer',
  'revenue',
  'dailySessions',
  'composer',
  'timeMap',
  'journey',
  'brief',
  'talkingPoints',
  'privacy',
  'referrals',
  'signForecast',
  'chart',
  'secondPerson',
] as const;

export type ModalId = (typeof MODAL_ORDER)[number];

export function modalLayer(id: ModalId): number {
  return 100 + MODAL_ORDER.indexOf(id);
}

export const SCROLL_TO_TOP_LAYER = 1000;
