// The client form's fields as the page holds them, and how a stored client fills them.
import type { PlacePick } from '../places/placeTypes';
import type { ClientRow } from '../data/types';
import { parseStoredTags } from './tagText';

export interface ClientFormFields {
  name: string;
  birth_date: string;
  birth_time: string;
  birth_place: string;
  email: string;
  phone: string;
  referral_source: string;
  tags: string[];
  pick: PlacePick | null;
  // Seconds east of UTC picked for a birth time the clocks skipped or repeated.
  birth_utc_offset: number | null;
}

export const EMPTY_CLIENT_FORM: ClientFormFields = {
  name: '',
  birth_date: '',
  birth_time: '',
  birth_place: '',
  email: '',
  phone: '',
  referral_source: '',
  tags: [],
  pick: null,
  birth_utc_offset: null,
};

const text = (value: unknown) => (typeof value === 'string' ? value : '');

// The edit form of a stored client: date as year-month-day, time as hours:minutes, and
// the stored coordinates as the pick when there are any.
export function formFromClient(client: ClientRow): ClientFormFields {
  const hasCoordinates = client.latitude != null && client.longitude != null;
  return {
    name: client.name,
    birth_date: text(client.birth_date).slice(0, 10),
    birth_time: text(client.birth_time).slice(0, 5),
    birth_place: text(client.birth_place),
    email: text(client.email),
    phone: text(client.phone),
    referral_source: text(client.referral_source),
    tags: parseStoredTags(client.tags),
    pick: hasCoordinates
      ? {
          label: text(client.birth_place),
          latitude: Number(client.latitude),
          longitude: Number(client.longitude),
          timezone: text(client.timezone),
          country: text(client.country),
        }
      : null,
    birth_utc_offset: typeof client.birth_utc_offset === 'number' ? client.birth_utc_offset : null,
  };
}
