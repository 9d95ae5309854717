// DuckDB opening its own database file of the synthetic cube and running the queries of
// the three first pivots, for comparison with orv_cube_open_bench (run_open_bench.sh runs
// both).
//   node open.mjs create CUBE.ovq DB.duckdb   the database file from the cube file (not timed)
//   node open.mjs open DB.duckdb THREADS [TASK]  opening and the three queries (or only query
//                                               TASK, 1 to 3), timed
import { DuckDBInstance } from '@duckdb/node-api';
import { readFileSync } from 'node:fs';

const [mode, first, second, onlyTask] = process.argv.slice(2);

if (mode === 'create') {
  const definitionLines = 16; // version, table start, 11 fields, index start/end, table end
  const columns = `{'Region': 'VARCHAR', 'Country': 'VARCHAR', 'Product': 'VARCHAR',
    'Customer': 'VARCHAR', 'OrderDate': 'DATE', 'Year': 'SMALLINT', 'Month': 'SMALLINT',
    'Quantity': 'INTEGER', 'Amount': 'DOUBLE', 'DataBaseAlias': 'VARCHAR',
    'QueryName': 'VARCHAR', 'Trailing': 'VARCHAR'}`;
  const instance = await DuckDBInstance.create(second);
  const connection = await instance.connect();
  await connection.run(`CREATE TABLE cube AS SELECT * EXCLUDE ("Trailing") FROM read_csv('${first}',
    skip=${definitionLines}, header=true, auto_detect=false, delim=',', quote='"', escape='"',
    dateformat='%d/%m/%Y', columns=${columns})`);
  await connection.run('CHECKPOINT');
  process.exit(0);
}

const queries = [
  `SELECT Region, Country, Year, sum(Amount) AS amount, GROUPING(Region, Country, Year) AS g
    FROM cube GROUP BY GROUPING SETS ((Region, Country, Year), (Region, Country),
      (Region, Year), (Region), (Year), ())`,
  `SELECT Customer, Year, sum(Amount) AS amount, avg(Quantity) AS quantity,
      GROUPING(Customer, Year) AS g
    FROM cube GROUP BY GROUPING SETS ((Customer, Year), (Customer), (Year), ())`,
  `WITH leaf AS (SELECT Region, Product, sum(Amount) AS amount FROM cube GROUP BY Region, Product),
    ranked AS (SELECT Region, Product, amount,
      row_number() OVER (PARTITION BY Region ORDER BY amount DESC, Product) AS position FROM leaf)
    SELECT Region, CASE WHEN position <= 10 THEN Product ELSE 'Others' END AS shown,
      sum(amount) AS amount, min(position) AS position, GROUPING(Region, shown) AS g
    FROM ranked GROUP BY GROUPING SETS ((Region, shown), (Region), ())
    ORDER BY Region, position`,
];

const before = process.memoryUsage().rss;
const start = performance.now();
const instance = await DuckDBInstance.create(first, { threads: second ?? '2', access_mode: 'READ_ONLY' });
const connection = await instance.connect();
const open = (performance.now() - start) / 1000;
const times = [];
for (const [index, sql] of queries.entries()) {
  if (onlyTask && Number(onlyTask) !== index + 1) {
    times.push(0);
    continue;
  }
  const t = performance.now();
  await connection.runAndReadAll(sql);
  times.push((performance.now() - t) / 1000);
}
const total = (performance.now() - start) / 1000;
const resident = process.memoryUsage().rss - before;
const load = Number(readFileSync('/proc/loadavg', 'utf8').split(' ')[0]);
console.log(`duckdb  open  open=${open.toFixed(3)} s queries=${times.map((t) => t.toFixed(3)).join('+')} s ` +
  `total=${total.toFixed(3)} s resident after=${(resident / 1e6).toFixed(1)} MB load average ${load.toFixed(2)}`);
