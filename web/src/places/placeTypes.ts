// The result of choosing a place, as the core stores it on a client.
export interface PlacePick {
  label: string;
  latitude: number;
  longitude: number;
  timezone: string;
  country: string;
}

// One row of the place search's list: the pick plus what the row shows.
export interface PlaceResult extends PlacePick {
  flag: string;
  detail: string;
}
