// The chart dialog's answer for a request, asked by the viewer when a dialog opens and by
// the dialog when its toggles or harmonic change.
import { ApiError, call } from '../data/api';
import type { ChartDialogAnswer, ChartRequest } from './chartDialogTypes';

const WHEEL_SIZE = 620;
const WHEEL_ID_PREFIX = 'cd';

// A missing place is looked up once (the core's geocoding) before the alert "Resolve
// Client Locations": both people's places for a synastry or composite.
export async function fetchChartDialog(request: ChartRequest, extras: string[] = []): Promise<ChartDialogAnswer> {
  const ask = () =>
    call<ChartDialogAnswer>('chartDialog', { ...request, extras, size: WHEEL_SIZE, idPrefix: WHEEL_ID_PREFIX });
  try {
    return await ask();
  } catch (error) {
    if (!(error instanceof ApiError) || error.code !== 'missing_coordinates') throw error;
    const people = [request.clientId, request.otherClientId].filter((id): id is string => !!id);
    await Promise.all(people.map((id) => call('ensureClientCoordinates', { id }).catch(() => undefined)));
    return ask();
  }
}
