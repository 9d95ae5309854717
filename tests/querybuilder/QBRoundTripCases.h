/*
 * Fixed inputs for the round-trip tests: a list of SELECT statements, a script that creates the
 * tables, views and procedures they read, and a script that fills them. The Firebird round-trip
 * test runs the schema and then the rows once per suite, before any statement. It then runs each
 * statement and its regenerated text against that data. It expects each statement to return at
 * least one row, so a statement added here must match something in RoundTripRows(). The one
 * parameter, :min_amount, is bound to 50 by that test whenever a statement has parameters.
 */
#pragma once

#include <string>
#include <vector>

namespace orv::qb::test {

// Statements of the subset the builder reads and writes back, over the schema of
// RoundTripSchema(): customers, their orders and order items, products, two views and two
// selectable procedures.
inline const std::vector<std::string>& RoundTripStatements() {
    // Built once, on the first call; the language makes that first construction run only once even
    // with threads. Callers get a reference to the same vector each time. Each entry is one
    // statement made of adjacent literals that the compiler joins. The space at the end of a piece
    // such as "from customer c " is needed, or the next piece would run into it and give "cwhere".
    static const std::vector<std::string> statements = {
        "SELECT * FROM CUSTOMER",
        "select c.id, c.name as customer_name, c.\"Mixed Case\" from customer c "
        "where c.city = 'Paris' or c.city like 'L%' order by c.name",
        "SELECT o.id, o.amount * 2 + 1, c.name FROM orders o JOIN customer c ON c.id = "
        "o.customer_id WHERE o.amount BETWEEN 10 AND 100 AND o.status IN ('A', 'B')",
        "SELECT c.name, COUNT(*), SUM(o.amount) FROM customer c LEFT JOIN orders o ON c.id = "
        "o.customer_id GROUP BY c.name HAVING COUNT(*) > 1 ORDER BY c.name DESC",
        "SELECT FIRST 5 SKIP 1 DISTINCT p.title FROM product p WHERE p.category IS NOT NULL "
        "AND p.\"DATE\" > '2007-01-01'",
        "SELECT i.qty, p.title, o.order_date FROM item i JOIN orders o ON o.id = i.order_id "
        "JOIN product p ON p.id = i.product_id WHERE NOT (i.qty < 1 OR i.price IS NULL)",
        "SELECT t.order_id, t.total FROM v_order_total t WHERE t.total > 100",
        "SELECT r.order_id, r.amount FROM orders_of(1) r",
        "SELECT a.id, a.name FROM all_customers a",
        "SELECT c.id FROM customer c WHERE c.id IN (SELECT o.customer_id FROM orders o WHERE "
        "o.amount > 50)",
        "SELECT c.name FROM customer c WHERE c.name CONTAINING 'an' AND c.city STARTING WITH "
        "'P'",
        "SELECT o.id, p.title FROM orders o RIGHT JOIN customer c ON o.customer_id = c.id "
        "FULL JOIN product p ON p.id = o.id",
        "SELECT c.name, o.amount FROM customer c, orders o WHERE c.id = o.customer_id AND "
        "o.amount > :min_amount",
        "SELECT UPPER(c.name) AS upper_name, CAST(o.order_date AS DATE) FROM customer c JOIN "
        "orders o ON c.id = o.customer_id AND c.id = o.id",
        "SELECT COUNT(DISTINCT o.customer_id) FROM orders o",
        "SELECT c.city, AVG(o.amount), MAX(o.order_date) FROM customer c JOIN orders o ON c.id = "
        "o.customer_id GROUP BY c.city",
        "SELECT c.name || ' (' || c.city || ')' FROM customer c ORDER BY 1",
        "SELECT o.id, o.amount FROM orders o WHERE o.amount > -5 AND (o.status = 'it''s' OR "
        "o.status <> 'x') AND NOT o.id = 3",
        "SELECT t1.id FROM customer t1 LEFT JOIN orders t2 ON t2.customer_id = t1.id AND "
        "t2.amount >= t1.id",
        "SELECT c.id, COUNT(i.id) FROM customer c JOIN orders o ON c.id = o.customer_id LEFT "
        "OUTER JOIN item i ON i.order_id = o.id WHERE o.status = 'A' GROUP BY c.id HAVING "
        "COUNT(i.id) > 0 AND SUM(i.qty) < 100",
        "SELECT p.title, p.category FROM product p WHERE p.category NOT LIKE 'X%' AND p.id NOT "
        "IN (1, 2) AND p.id NOT BETWEEN 5 AND 6 AND p.title IS NULL",
        "SELECT c.id, IIF(c.city != 'Paris', 1, 0) AS elsewhere FROM customer c WHERE c.name != "
        "'x' AND c.id!=2",
        "SELECT c.id, c.name AS first_name FROM customer c WHERE c.city CONTAINING 'l' ORDER BY "
        "c.name",
        "SELECT o.id, orders.id FROM orders o JOIN orders ON o.customer_id = orders.customer_id",
        "SELECT o.id, orders.amount FROM orders o, orders WHERE o.id < 3",
        "SELECT c.name, p.title FROM customer c CROSS JOIN product p WHERE p.id < 3",
        "SELECT EXTRACT(YEAR FROM o.order_date) AS order_year, o.id FROM orders o WHERE "
        "EXTRACT(MONTH FROM o.order_date) >= 1 AND o.amount > EXTRACT(DAY FROM o.order_date)",
        "SELECT SUBSTRING(c.name FROM 1 FOR 2) AS initials, COUNT(*) FROM customer c GROUP BY "
        "SUBSTRING(c.name FROM 1 FOR 2)",
        "SELECT s.id, s.segment FROM v_segment s WHERE s.segment STARTING WITH 'L'",
        "SELECT c.id, c.city FROM customer c WHERE c.city <> '' AND c.\"Mixed Case\" <> ''",
    };
    return statements;
}

// Tables, two views and two selectable procedures the statements above run against.
inline const char* RoundTripSchema() {
    // SET TERM ^ makes ^ the statement terminator, so the semicolons inside the procedure bodies
    // do not end the CREATE PROCEDURE early. The last line restores ; as the terminator. "DATE" is
    // quoted because DATE is an SQL keyword. In CASED, the quoted "a" keeps its lower case and so
    // is a separate column from the unquoted A.
    return "CREATE TABLE CUSTOMER (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40), "
           "CITY VARCHAR(30), \"Mixed Case\" VARCHAR(10));\n"
           "CREATE TABLE ORDERS (ID INTEGER NOT NULL PRIMARY KEY, CUSTOMER_ID INTEGER, "
           "ORDER_DATE DATE, AMOUNT NUMERIC(12,2), STATUS CHAR(5));\n"
           "CREATE TABLE PRODUCT (ID INTEGER NOT NULL PRIMARY KEY, TITLE VARCHAR(40), "
           "\"DATE\" DATE, CATEGORY VARCHAR(20));\n"
           "CREATE TABLE ITEM (ID INTEGER NOT NULL PRIMARY KEY, ORDER_ID INTEGER, "
           "PRODUCT_ID INTEGER, QTY INTEGER, PRICE NUMERIC(10,2));\n"
           "CREATE TABLE CASED (ID INTEGER NOT NULL PRIMARY KEY, \"a\" INTEGER, A INTEGER);\n"
           "CREATE VIEW V_ORDER_TOTAL (ORDER_ID, TOTAL) AS SELECT ORDER_ID, SUM(QTY * PRICE) "
           "FROM ITEM GROUP BY ORDER_ID;\n"
           "CREATE VIEW V_SEGMENT (ID, SEGMENT) AS SELECT ID, CITY FROM CUSTOMER;\n"
           "SET TERM ^ ;\n"
           "CREATE PROCEDURE ORDERS_OF (CUST INTEGER) RETURNS (ORDER_ID INTEGER, "
           "AMOUNT NUMERIC(12,2)) AS BEGIN FOR SELECT ID, AMOUNT FROM ORDERS WHERE CUSTOMER_ID "
           "= :CUST INTO :ORDER_ID, :AMOUNT DO SUSPEND; END^\n"
           "CREATE PROCEDURE ALL_CUSTOMERS RETURNS (ID INTEGER, NAME VARCHAR(40)) AS BEGIN "
           "FOR SELECT ID, NAME FROM CUSTOMER INTO :ID, :NAME DO SUSPEND; END^\n"
           "SET TERM ; ^\n";
}

// A few rows that tell inner joins from outer ones.
inline const char* RoundTripRows() {
    // Customer 4 has no orders and a NULL city, order 5 points at customer 9, which does not
    // exist, and products 3 and 8 have no items, so outer joins return rows that inner joins drop.
    // The 'it''s' status matches the statement that compares against it. CASED is sorted by ("a",
    // A) as 4 (0,5), then 2 (1,1), 3 (1,2), 1 (1,3), which gives the order the case test expects.
    return "INSERT INTO CUSTOMER VALUES (1, 'Anna', 'Paris', 'a');\n"
           "INSERT INTO CUSTOMER VALUES (2, 'Bertrand', 'Lyon', NULL);\n"
           "INSERT INTO CUSTOMER VALUES (3, 'Chandra', 'Lille', 'c');\n"
           "INSERT INTO CUSTOMER VALUES (4, 'Dana', NULL, 'd');\n"
           "INSERT INTO ORDERS VALUES (1, 1, '2007-02-01', 20.50, 'A');\n"
           "INSERT INTO ORDERS VALUES (2, 1, '2007-03-01', 75.00, 'B');\n"
           "INSERT INTO ORDERS VALUES (3, 2, '2007-04-01', 120.00, 'A');\n"
           "INSERT INTO ORDERS VALUES (4, 3, '2007-05-01', 5.25, 'it''s');\n"
           "INSERT INTO ORDERS VALUES (5, 9, '2007-06-01', 60.00, 'A');\n"
           "INSERT INTO PRODUCT VALUES (1, 'Pen', '2006-12-01', 'Office');\n"
           "INSERT INTO PRODUCT VALUES (2, 'Desk', '2007-06-01', 'Furniture');\n"
           "INSERT INTO PRODUCT VALUES (3, NULL, '2007-07-01', NULL);\n"
           "INSERT INTO PRODUCT VALUES (7, 'Lamp', '2007-08-01', 'Xtra');\n"
           "INSERT INTO PRODUCT VALUES (8, NULL, '2007-09-01', 'Misc');\n"
           "INSERT INTO ITEM VALUES (1, 1, 1, 3, 1.50);\n"
           "INSERT INTO ITEM VALUES (2, 1, 2, 1, 99.00);\n"
           "INSERT INTO ITEM VALUES (3, 3, 2, 0, 99.00);\n"
           "INSERT INTO ITEM VALUES (4, 4, 7, 2, NULL);\n"
           "INSERT INTO CASED VALUES (1, 1, 3);\n"
           "INSERT INTO CASED VALUES (2, 1, 1);\n"
           "INSERT INTO CASED VALUES (3, 1, 2);\n"
           "INSERT INTO CASED VALUES (4, 0, 5);\n";
}

} // namespace orv::qb::test
