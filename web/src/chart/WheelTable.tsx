// The wheel's positions as a table for screen readers only, in the core's words.
export interface WheelBody {
  key: string;
  signName: string;
  degInSign: number;
  retro: boolean;
}

// The parts of a wheel answer the table reads.
export interface WheelTableSource {
  chart: { angles: { ascendantSignName: string; mcSignName: string }; planets: WheelBody[] };
  hasAngles?: boolean; // false for a heliocentric chart: no Ascendant, no Midheaven
  transits?: WheelBody[] | null;
}

function place(b: WheelBody): string {
  return `${Math.floor(b.degInSign)}° ${b.signName}${b.retro ? ' (retrograde)' : ''}`;
}

export function WheelTable({ title, data }: { title: string; data: WheelTableSource }) {
  return (
    <table className="visually-hidden">
      <caption>{title}</caption>
      <tbody>
        {data.hasAngles !== false && (
          <>
            <tr>
              <th scope="row">Ascendant</th>
              <td>{data.chart.angles.ascendantSignName}</td>
            </tr>
            <tr>
              <th scope="row">Midheaven</th>
              <td>{data.chart.angles.mcSignName}</td>
            </tr>
          </>
        )}
        {data.chart.planets.map((b) => (
          <tr key={`n-${b.key}`}>
            <th scope="row">{b.key}</th>
            <td>{place(b)}</td>
          </tr>
        ))}
        {(data.transits ?? []).map((b) => (
          <tr key={`t-${b.key}`}>
            <th scope="row">{`Transit ${b.key}`}</th>
            <td>{place(b)}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}
