// Places as a pick from the place search hands them to addClient: with coordinates and a
// time zone, so the charts need no lookup.
export const ISTANBUL = {
  label: 'Istanbul, Turkey',
  latitude: 41.01,
  longitude: 28.97,
  timezone: 'Europe/Istanbul',
  country: 'Turkey',
};

export const PARIS = {
  label: 'Paris, France',
  latitude: 48.85,
  longitude: 2.35,
  timezone: 'Europe/Paris',
  country: 'France',
};
